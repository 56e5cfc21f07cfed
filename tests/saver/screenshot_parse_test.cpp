/*
 * Checks ParsePpm, the reader for binary P6 screenshots. A 2 x 3 picture needs 2 * 3 * 3 = 18
 * pixel bytes. A file one byte short, a header with no pixels, a maximum of 65535, a negative
 * width or the text form P3 must each throw runtime_error.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/xvfb_fixture.h"

namespace {

std::string Ppm(const std::string& header, size_t pixelBytes) {
  return header + std::string(pixelBytes, '\x7f');
}

TEST(ScreenshotParse, ReadsAWholePictureAndRefusesAShortOrMalformedOne) {
  const EndToEnd::Image image = EndToEnd::ParsePpm(Ppm("P6\n2 3\n255\n", 18));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.rgb.size(), 18u);

  const std::string bad[] = {
      Ppm("P6\n2 3\n255\n", 17),  // one byte short
      Ppm("P6\n2 3\n255", 0),     // header only
      Ppm("P6\n2 3\n65535\n", 36),
      Ppm("P6\n-2 3\n255\n", 18),
      Ppm("P3\n2 3\n255\n", 18),
  };
  for (const std::string& bytes : bad) {
    EXPECT_THROW(EndToEnd::ParsePpm(bytes), std::runtime_error) << bytes.substr(0, 12);
  }
  try {
    EndToEnd::ParsePpm(Ppm("P6\n2 3\n255\n", 10));
    ADD_FAILURE() << "a short screenshot was accepted";
  } catch (const std::runtime_error& error) {
    // The message gives the size, the bytes needed and the bytes found.
    EXPECT_STREQ(error.what(), "screenshot cut short: 2x3 needs 18 bytes of pixels, the file holds 10");
  }
}

}  // namespace
