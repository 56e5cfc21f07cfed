/*
 * Tests the picture layer: the three-letter extension rule that picks a decoder, which files
 * IsSupportedPicture accepts, how LoadPicture lays out pixels, the error types and texts for
 * missing, non-picture and corrupt files, and the averaging scaler. LoadPicture must deliver rows
 * top-down, three bytes per pixel in blue, green, red order, with each row padded to a multiple of
 * four bytes. Each fixture test writes its pictures into a fresh directory made in SetUp and
 * deleted in TearDown, so no case sees another's files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "saver/averaging_scale.h"
#include "saver/bmp_image_sdl.h"
#include "saver/jpeg_image.h"
#include "saver/picture.h"
#include "tests/support/test_pictures.h"

namespace {

using TestPictures::Rgb;

class PictureTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern has to be a writable array;
    // the appended slash lets tests join file names straight on.
    char pattern[] = "/tmp/pluvo-pictures-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

// For the 33 x 17 and 16 x 8 pictures written here, x * 4 and y * 4 stay within a byte (at most
// 128 and 64). The fixed blue of 200 lets a swapped channel order show up.
Rgb Gradient(int x, int y) { return {uint8_t(x * 4), uint8_t(y * 4), 200}; }

// Rows lie pitch bytes apart and pixels three bytes apart, so (20, 9) at pitch 100 sits at offset
// 9 * 100 + 60 = 960.
const uint8_t* PixelAt(const Graphics::BitmapView& b, int x, int y) {
  return b.pixels + y * b.pitch + x * 3;
}

TEST_F(PictureTest, ExtensionIsTheLastThreeCharactersInUpperCase) {
  EXPECT_EQ(PictureExtension("photo.jpg"), "JPG");
  EXPECT_EQ(PictureExtension("Photo.Bmp"), "BMP");
  // Only the last three characters count, so "jpeg" gives "PEG"; a name shorter than three is
  // upper-cased whole.
  EXPECT_EQ(PictureExtension("photo.jpeg"), "PEG");
  EXPECT_EQ(PictureExtension("ab"), "AB");
}

TEST_F(PictureTest, IsSupportedPictureCases) {
  const auto jpeg = [&](const std::string& name) {
    TestPictures::WriteJpeg(dir_ + name, 16, 8, Gradient);
  };
  const auto bmp = [&](const std::string& name) {
    TestPictures::WriteBmp(dir_ + name, 16, 8, Gradient);
  };
  jpeg("photo.JPG");
  bmp("Photo.Bmp");
  bmp("PHOTO.BMP");
  // These two hold valid JPEG bytes yet are expected to be unsupported, so the name decides as
  // well as the content.
  jpeg("photo.jpeg");
  jpeg("photo.gif");
  jpeg("x.bmp");  // JPEG bytes behind a BMP name
  TestPictures::WriteBytes(dir_ + "garbage.jpg", "not a jpeg at all");
  // A single byte cannot hold a BMP header.
  TestPictures::WriteBytes(dir_ + "short.bmp", "B");
  struct Case {
    const char* name;
    bool supported;
  } cases[] = {
      {"photo.JPG", true},  {"Photo.Bmp", true},     {"PHOTO.BMP", true},
      {"photo.jpeg", false}, {"photo.gif", false},   {"x.bmp", false},
      {"garbage.jpg", false}, {"short.bmp", false},  {"missing.jpg", false},
      {"missing.bmp", false},
  };
  // Missing files give false rather than throwing.
  for (const Case& c : cases) EXPECT_EQ(IsSupportedPicture(dir_ + c.name), c.supported) << c.name;
}

TEST_F(PictureTest, LoadsBmpAndJpegAsTopDownBgr) {
  TestPictures::WriteBmp(dir_ + "a.bmp", 33, 17, Gradient);
  TestPictures::WriteJpeg(dir_ + "a.jpeg", 33, 17, Gradient);  // any name but BMP is a JPEG
  for (const char* name : {"a.bmp", "a.jpeg"}) {
    const auto image = LoadPicture(dir_ + name);
    ASSERT_EQ(image->GetWidth(), 33);
    ASSERT_EQ(image->GetHeight(), 17);
    const Graphics::BitmapView b = image->GetBitmap();
    EXPECT_EQ(b.pitch, 100);  // 99 bytes padded to a multiple of 4
    // BMP is lossless, so it must match exactly; JPEG compression is allowed six levels per
    // channel.
    const int tolerance = std::string(name) == "a.bmp" ? 0 : 6;
    for (auto [x, y] : {std::pair{0, 0}, {32, 0}, {0, 16}, {20, 9}}) {
      const Rgb want = Gradient(x, y);
      const uint8_t* p = PixelAt(b, x, y);
      // Byte 0 is compared with blue and byte 2 with red, because the layout is BGR.
      EXPECT_NEAR(p[0], want.b, tolerance) << name << " " << x << "," << y;
      EXPECT_NEAR(p[1], want.g, tolerance) << name << " " << x << "," << y;
      EXPECT_NEAR(p[2], want.r, tolerance) << name << " " << x << "," << y;
    }
  }
}

TEST_F(PictureTest, GreyJpegIsDeliveredAsGreyRgb) {
  TestPictures::WriteJpeg(dir_ + "grey.jpg", 24, 24, [](int, int) { return Rgb{128, 0, 0}; }, true);
  JPEG::Image image(dir_ + "grey.jpg");
  // A one-channel picture must come out with three equal bytes per pixel, within 1 of the grey
  // written.
  const uint8_t* p = PixelAt(image.GetBitmap(), 5, 7);
  EXPECT_NEAR(p[0], 128, 1);
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
}

TEST_F(PictureTest, FileErrorsCarryTheirTexts) {
  try {
    // The text depends on the extension: BMP names get their own message, and every other name
    // gets the JPEG one.
    LoadPicture(dir_ + "missing.bmp");
    FAIL();
  } catch (const Graphics::FileNotFoundError& e) {
    EXPECT_STREQ(e.what(), "BMP image file not found");
  }
  try {
    LoadPicture(dir_ + "missing.jpg");
    FAIL();
  } catch (const Graphics::FileNotFoundError& e) {
    EXPECT_STREQ(e.what(), "Image file not found");
  }
  TestPictures::WriteBytes(dir_ + "text.bmp", "hello");
  // A .bmp file holding text is refused with the same not-found type as a missing file.
  EXPECT_THROW(LoadPicture(dir_ + "text.bmp"), BMP::Image::FileNotFoundError);
  EXPECT_THROW(BMP::Image(nullptr, 0), BMP::Image::ResourceNotFoundError);
  EXPECT_THROW(BMP::Image::FromResource("NO_SUCH_BITMAP"), BMP::Image::ResourceNotFoundError);
  const BMP::Image bundled = BMP::Image::FromResource("DEFAULT_BACKGROUND");  // the fallback picture
  EXPECT_EQ(bundled.GetWidth(), 960);
  EXPECT_EQ(bundled.GetHeight(), 540);
}

TEST_F(PictureTest, CorruptJpegRaisesTheLibraryMessage) {
  TestPictures::WriteBytes(dir_ + "corrupt.jpg", "\xFF\xD8\xFF\xE0 this is no JPEG");
  TestPictures::WriteJpeg(dir_ + "good.jpg", 64, 64, Gradient);
  std::string truncated = TestPictures::ReadBytes(dir_ + "good.jpg").substr(0, 200);
  TestPictures::WriteBytes(dir_ + "truncated.jpg", truncated);
  for (const char* name : {"corrupt.jpg", "truncated.jpg"}) {
    try {
      JPEG::Image image(dir_ + name);
      if (std::string(name) == "truncated.jpg") continue;  // libjpeg may only warn and pad
      FAIL() << name;
    } catch (const Graphics::FileNotFoundError&) {
      FAIL() << name;
    } catch (const Graphics::Error& e) {
      // rfind with position 0 tests for a prefix; since the prefix is 20 characters, a length
      // above 20 shows the library added its own message.
      EXPECT_EQ(std::string(e.what()).rfind("JPEG library error: ", 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), 20u);
    }
  }
}

TEST(AveragingScale, UniformStaysUniformAndFillsTheTarget) {
  Graphics::Bitmap source(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = source.row(y) + x * 3;
      p[0] = 10, p[1] = 128, p[2] = 250;
    }
  // Every source pixel is 10, 128, 250, so any average of them is that value exactly, whether the
  // size grows, shrinks, becomes 1 x 1 or changes by one pixel.
  for (auto [w, h] : {std::pair{1024, 768}, {300, 200}, {1, 1}, {641, 479}}) {
    const Graphics::Bitmap scaled = Graphics::ScaleByAveraging(source.view(), w, h);
    ASSERT_EQ(scaled.width, w);
    // The steps sample about 7 rows and 9 columns; max(1, …) keeps a step positive when h or w is
    // below 7 or 9, as in the 1 x 1 case.
    for (int y = 0; y < h; y += std::max(1, h / 7))
      for (int x = 0; x < w; x += std::max(1, w / 9)) {
        const uint8_t* p = PixelAt(scaled.view(), x, y);
        ASSERT_EQ(p[0], 10);
        ASSERT_EQ(p[1], 128);
        ASSERT_EQ(p[2], 250);
      }
  }
}

TEST(AveragingScale, ShrinkingAveragesInsteadOfAliasing) {
  // One-pixel stripes, black and white: a sampler shows pure black or white, averaging grey.
  Graphics::Bitmap stripes(400, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 400; ++x) std::fill_n(stripes.row(y) + x * 3, 3, x % 2 ? 255 : 0);
  // Going from 400 to 100, each target pixel covers four source columns, two black and two white,
  // which average 127.5, hence 128 within 1.
  const Graphics::Bitmap scaled = Graphics::ScaleByAveraging(stripes.view(), 100, 1);
  for (int x = 0; x < 100; ++x) EXPECT_NEAR(PixelAt(scaled.view(), x, 0)[1], 128, 1) << x;
  // 3 -> 2: the middle source pixel is shared half and half.
  Graphics::Bitmap three(3, 1);
  const uint8_t values[3] = {0, 90, 180};
  for (int x = 0; x < 3; ++x) std::fill_n(three.row(0) + x * 3, 3, values[x]);
  // Going from 3 to 2, each target pixel spans 1.5 source pixels.
  const Graphics::Bitmap two = Graphics::ScaleByAveraging(three.view(), 2, 1);
  EXPECT_EQ(PixelAt(two.view(), 0, 0)[0], 30);   // (0 * 1 + 90 * 0.5) / 1.5
  EXPECT_EQ(PixelAt(two.view(), 1, 0)[0], 150);  // (90 * 0.5 + 180 * 1) / 1.5
}

TEST(AveragingScale, EnlargingKeepsCornersAndOrder) {
  Graphics::Bitmap quad(2, 2);
  const uint8_t v[2][2] = {{0, 100}, {200, 250}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) std::fill_n(quad.row(y) + x * 3, 3, v[y][x]);
  // Each corner of the 1024 x 768 result must equal its source corner exactly, so enlarging
  // neither blends the edges nor mirrors the layout.
  const Graphics::Bitmap big = Graphics::ScaleByAveraging(quad.view(), 1024, 768);
  EXPECT_EQ(PixelAt(big.view(), 0, 0)[0], 0);
  EXPECT_EQ(PixelAt(big.view(), 1023, 0)[0], 100);
  EXPECT_EQ(PixelAt(big.view(), 0, 767)[0], 200);
  EXPECT_EQ(PixelAt(big.view(), 1023, 767)[0], 250);
}

}  // namespace
