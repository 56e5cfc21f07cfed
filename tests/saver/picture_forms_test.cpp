// Every form of picture a user's folder holds, each loaded from a real file and checked by the
// colours of its four corners: JPEG colour forms, camera orientations (and damaged orientation
// blocks), and BMP depths, compressions and headers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "saver/picture.h"
#include "tests/support/test_pictures.h"

namespace {

using TestPictures::BmpCompression;
using TestPictures::BmpForm;
using TestPictures::JpegForm;
using TestPictures::JpegInk;
using TestPictures::Rgb;

// Each corner colour differs from the others in every forward or mirrored placement, so a wrong
// turn or flip shows as a wrong corner.
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBrown{128, 64, 0};
// The width is twice the height, so a sideways orientation shows in the size too: 64 x 32 loads as
// 32 x 64.
constexpr int kWidth = 64, kHeight = 32;

// Stored picture: red, green on top; blue, brown below.
Rgb Quadrants(int x, int y) {
  // Top half: red on the left, green on the right. Bottom half: blue, then brown.
  return y < kHeight / 2 ? (x < kWidth / 2 ? kRed : kGreen) : (x < kWidth / 2 ? kBlue : kBrown);
}

// The colours expected at the four corner pixels of a loaded bitmap.
struct Corners {
  Rgb topLeft, topRight, bottomLeft, bottomRight;
};
// The corners of `Quadrants` exactly as written to the file, expected whenever nothing turns the
// picture.
constexpr Corners kAsStored{kRed, kGreen, kBlue, kBrown};

class PictureForms : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pluvo-picture-forms-XXXXXX";
    // The trailing slash lets each case append a bare file name.
    dir_ = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Loads the file and checks its size and corners; the message names the case.
  void ExpectPicture(const std::string& name, const Graphics::PictureRequest& request, int width,
                     int height, const Corners& want, int tolerance) {
    SCOPED_TRACE(name);
    // An empty request is expected to give the stored size; a width and height ask for a decode at
    // that size.
    const auto picture = LoadPicture(dir_ + name, request);
    const Graphics::BitmapView b = picture->GetBitmap();
    ASSERT_EQ(b.width, width);
    ASSERT_EQ(b.height, height);
    const struct {
      int x, y;
      Rgb colour;
    } corners[] = {{0, 0, want.topLeft},
                   {width - 1, 0, want.topRight},
                   {0, height - 1, want.bottomLeft},
                   {width - 1, height - 1, want.bottomRight}};
    for (const auto& corner : corners) {
      // Rows are `pitch` bytes apart with 3 bytes a pixel in blue, green, red order, which is why
      // p[2] is compared with red and p[0] with blue.
      const uint8_t* p = b.pixels + corner.y * b.pitch + corner.x * 3;
      EXPECT_NEAR(p[2], corner.colour.r, tolerance) << corner.x << "," << corner.y;
      EXPECT_NEAR(p[1], corner.colour.g, tolerance) << corner.x << "," << corner.y;
      EXPECT_NEAR(p[0], corner.colour.b, tolerance) << corner.x << "," << corner.y;
    }
  }

  std::string dir_;
};

TEST_F(PictureForms, JpegColourFormsShowTheirColours) {
  const struct {
    const char* name;
    JpegInk ink;
    bool progressive;
  } cases[] = {
      {"ycbcr.jpg", JpegInk::kRgb, false},           {"progressive.jpg", JpegInk::kRgb, true},
      {"cmyk.jpg", JpegInk::kCmyk, false},           {"adobe-cmyk.jpg", JpegInk::kAdobeCmyk, false},
      {"ycck.jpg", JpegInk::kYcck, false},           {"ycck-progressive.jpg", JpegInk::kYcck, true},
  };
  for (const auto& c : cases) {
    // Every colour form is written fresh from `Quadrants`; the tolerance of 8 absorbs JPEG's lossy
    // rounding.
    TestPictures::WriteJpeg(dir_ + c.name, kWidth, kHeight, Quadrants, JpegForm{c.ink, c.progressive, {}});
    ExpectPicture(c.name, {}, kWidth, kHeight, kAsStored, 8);
  }
  // Grey: one channel, delivered as equal red, green and blue.
  const auto grey = [](int x, int y) {
    // The levels stay apart. Red gives 127+0+20 = 147, green 0+63+20 = 83, blue 20, brown 64+16+20
    // = 100.
    const uint8_t level = uint8_t(Quadrants(x, y).r / 2 + Quadrants(x, y).g / 4 + 20);
    return Rgb{level, level, level};
  };
  TestPictures::WriteJpeg(dir_ + "grey.jpg", kWidth, kHeight, grey, JpegForm{JpegInk::kGrey, false, {}});
  ExpectPicture("grey.jpg", {}, kWidth, kHeight,
                {grey(0, 0), grey(kWidth - 1, 0), grey(0, kHeight - 1), grey(kWidth - 1, kHeight - 1)},
                3);
}

TEST_F(PictureForms, CameraOrientationTurnsThePictureUpright) {
  const struct {
    int orientation;
    Corners upright;
  } cases[] = {
      {1, {kRed, kGreen, kBlue, kBrown}},  // as stored
      {2, {kGreen, kRed, kBrown, kBlue}},  // mirrored left-right
      {3, {kBrown, kBlue, kGreen, kRed}},  // turned 180°
      {4, {kBlue, kBrown, kRed, kGreen}},  // mirrored top-bottom
      {5, {kRed, kBlue, kGreen, kBrown}},  // transposed
      {6, {kBlue, kRed, kBrown, kGreen}},  // turned 90° clockwise
      {7, {kBrown, kGreen, kBlue, kRed}},  // transversed
      {8, {kGreen, kBrown, kRed, kBlue}},  // turned 90° anticlockwise
  };
  for (const auto& c : cases) {
    const std::string name = "orientation-" + std::to_string(c.orientation) + ".jpg";
    // Even orientations are written big-endian and odd ones little-endian, so both byte orders of
    // the EXIF block are read.
    const bool bigEndian = c.orientation % 2 == 0;
    TestPictures::WriteJpeg(dir_ + name, kWidth, kHeight, Quadrants,
                            JpegForm{JpegInk::kRgb, false, TestPictures::ExifOrientation(c.orientation, bigEndian)});
    // Orientations 5 to 8 swap the axes. For orientation 6 the upright picture is 32 x 64 and the
    // half-size request is {16, 32}, checked with tolerance 10 because scaling mixes neighbouring
    // pixels.
    const bool sideways = c.orientation >= 5;
    const int width = sideways ? kHeight : kWidth, height = sideways ? kWidth : kHeight;
    ExpectPicture(name, {}, width, height, c.upright, 8);
    // Decoded at half size for a screen of half the upright size: the scale is chosen upright.
    ExpectPicture(name, {width / 2, height / 2}, width / 2, height / 2, c.upright, 10);
  }
}

TEST_F(PictureForms, DamagedOrientationBlocksLeaveThePictureAsStored) {
  // Each block says "turn 90° clockwise" in a way that must not be believed.
  const std::string valid = TestPictures::ExifOrientation(6, false);
  // Copies the valid block and overwrites `bytes.size()` bytes starting at `at`.
  const auto patched = [&](size_t at, std::string bytes) {
    std::string block = valid;
    block.replace(at, bytes.size(), bytes);
    return block;
  };
  // Byte offsets into the little-endian block from `ExifOrientation(6, false)`, so patched numbers
  // are written low byte first. For example, count-2 writes 2 as 02 00 00 00.
  constexpr size_t kDirectoryOffset = 10, kEntryCount = 14, kType = 30, kCount = 32, kValue = 36;
  const struct {
    const char* name;
    std::string block;
  } cases[] = {
      {"directory-past-end", patched(kDirectoryOffset, std::string("\xF0\xFF\xFF\xFF", 4))},
      {"directory-in-header", patched(kDirectoryOffset, std::string("\0\0\0\0", 4))},
      {"entries-past-end", patched(kEntryCount, "\xFF\xFF")},
      {"cut-short", valid.substr(0, 30)},
      {"value-9", patched(kValue, std::string("\x09\0", 2))},
      {"value-0", patched(kValue, std::string("\0\0", 2))},
      {"type-long", patched(kType, std::string("\x04\0", 2))},
      {"count-2", patched(kCount, std::string("\x02\0\0\0", 4))},
      {"not-exif", patched(0, "Exiv")},
      {"mixed-byte-order", patched(6, "IM")},
      {"not-42", patched(8, "\x2B")},
      {"signature-only", valid.substr(0, 6)},
  };
  // Each damaged block must be ignored rather than failing the load: the picture keeps its 64 x 32
  // size and stored corners.
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".jpg";
    TestPictures::WriteJpeg(dir_ + name, kWidth, kHeight, Quadrants, JpegForm{JpegInk::kRgb, false, c.block});
    ExpectPicture(name, {}, kWidth, kHeight, kAsStored, 8);
  }
}

TEST_F(PictureForms, BmpDepthsCompressionsAndHeaders) {
  // Channel masks for a 5-6-5 16-bit layout and for 32-bit pixels with red in the lowest byte.
  const uint32_t k565[3] = {0xF800, 0x07E0, 0x001F};
  const uint32_t kRgbx[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
  const auto form = [](int bits, BmpCompression compression = BmpCompression::kNone,
                       const uint32_t* masks = nullptr) {
    BmpForm f;
    f.bits = bits;
    f.compression = compression;
    // Masks are copied only when given; otherwise `BmpForm`'s own masks stand.
    for (int i = 0; i < 3 && masks; ++i) f.masks[i] = masks[i];
    return f;
  };
  // A 24-bit form whose rows are stored top row first.
  BmpForm topDown = form(24);
  topDown.topDown = true;
  // OS/2 headers are tried for one palette depth and one true-colour depth.
  BmpForm os2Palette = form(8), os2True = form(24);
  os2Palette.os2 = os2True.os2 = true;
  const struct {
    const char* name;
    BmpForm form;
    int tolerance;
  } cases[] = {
      {"4-bit.bmp", form(4), 0},
      {"rle4.bmp", form(4, BmpCompression::kRle), 0},
      {"8-bit.bmp", form(8), 0},
      {"rle8.bmp", form(8, BmpCompression::kRle), 0},
      {"16-bit.bmp", form(16), 8},  // 5 bits a channel
      {"16-bit-565.bmp", form(16, BmpCompression::kBitFields, k565), 8},
      {"24-bit.bmp", form(24), 0},
      {"24-bit-top-down.bmp", topDown, 0},
      {"32-bit.bmp", form(32), 0},
      {"32-bit-fields.bmp", form(32, BmpCompression::kBitFields, kRgbx), 0},
      {"os2-8-bit.bmp", os2Palette, 0},
      {"os2-24-bit.bmp", os2True, 0},
  };
  // Palette, RLE and 24- and 32-bit forms must match exactly. 16-bit forms keep only the top 5 or
  // 6 bits of a channel, hence the tolerance of 8.
  for (const auto& c : cases) {
    TestPictures::WriteBmpForm(dir_ + c.name, kWidth, kHeight, Quadrants, c.form);
    ExpectPicture(c.name, {}, kWidth, kHeight, kAsStored, c.tolerance);
  }
  // Two colours: red and blue on the diagonals.
  const auto twoColours = [](int x, int y) { return (x < kWidth / 2) == (y < kHeight / 2) ? kRed : kBlue; };
  // A 1-bit palette holds two colours, so the corners read red, blue, blue, red along the
  // diagonals.
  TestPictures::WriteBmpForm(dir_ + "1-bit.bmp", kWidth, kHeight, twoColours, form(1));
  ExpectPicture("1-bit.bmp", {}, kWidth, kHeight, {kRed, kBlue, kBlue, kRed}, 0);
}

}  // namespace
