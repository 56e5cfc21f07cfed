// Pictures that must not cost what they claim: huge headers are refused before anything is
// allocated, JPEGs are decoded at the smallest scale that still covers the screen, and a FIFO or
// device in place of a picture is refused at once instead of read (or waited on) forever.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

#include "saver/bmp_image_sdl.h"
#include "saver/jpeg_image.h"
#include "saver/picture.h"
#include "tests/support/test_pictures.h"

namespace {

using TestPictures::Rgb;

Rgb Quadrants(int width, int height, int x, int y) {
  if (y < height / 2) return x < width / 2 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
  return x < width / 2 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
}

class PictureLimits : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pluvo-picture-limits-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Writes a small picture, then the same bytes with another size in the header.
  void WriteJpegClaiming(const std::string& name, int width, int height) {
    TestPictures::WriteJpeg(dir_ + "small.jpg", 16, 16, [](int, int) { return Rgb{9, 9, 9}; });
    TestPictures::WriteBytes(dir_ + name, TestPictures::WithJpegSize(
                                              TestPictures::ReadBytes(dir_ + "small.jpg"), width, height));
  }
  void WriteBmpClaiming(const std::string& name, int32_t width, int32_t height, bool os2 = false) {
    TestPictures::BmpForm form;
    form.bits = 1;
    form.os2 = os2;
    TestPictures::WriteBmpForm(dir_ + name, 16, 16, [](int, int) { return Rgb{9, 9, 9}; }, form);
    std::string bytes = TestPictures::ReadBytes(dir_ + name);
    const int size = os2 ? 2 : 4;
    for (int i = 0; i < size; ++i) {
      bytes[18 + i] = char(uint32_t(width) >> (8 * i));
      bytes[18 + size + i] = char(uint32_t(height) >> (8 * i));
    }
    TestPictures::WriteBytes(dir_ + name, bytes);
  }

  std::string dir_;
};

TEST_F(PictureLimits, HugeHeadersAreRefusedAsUnloadablePictures) {
  WriteJpegClaiming("20000.jpg", 20000, 20000);
  WriteJpegClaiming("65500.jpg", 65500, 65500);
  WriteBmpClaiming("17000.bmp", 17000, 17000);
  WriteBmpClaiming("wide.bmp", 0x7FFFFFFF, 2);
  WriteBmpClaiming("most-negative.bmp", 16, INT32_MIN);
  WriteBmpClaiming("os2-65535.bmp", 65535, 65535, true);
  for (const char* name : {"20000.jpg", "65500.jpg", "17000.bmp", "wide.bmp", "most-negative.bmp",
                           "os2-65535.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsSupportedPicture(dir_ + name));
    EXPECT_THROW(LoadPicture(dir_ + name, {1920, 1080}), Graphics::FileNotFoundError);
  }
  // Within the limit the header is accepted: 16000 x 16000 is below 2^28 pixels.
  WriteJpegClaiming("16000.jpg", 16000, 16000);
  WriteBmpClaiming("16000.bmp", 16000, 16000);
  EXPECT_TRUE(IsSupportedPicture(dir_ + "16000.jpg"));
  EXPECT_TRUE(IsSupportedPicture(dir_ + "16000.bmp"));
}

TEST_F(PictureLimits, TheLimitIsOnPixelsAndExact) {
  const auto paint = [](int x, int y) { return Quadrants(64, 32, x, y); };
  TestPictures::WriteJpeg(dir_ + "a.jpg", 64, 32, paint);
  TestPictures::WriteBmp(dir_ + "a.bmp", 64, 32, paint);
  for (const char* name : {"a.jpg", "a.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadPicture(dir_ + name, {0, 0, 64 * 32})->GetWidth(), 64);
    EXPECT_THROW(LoadPicture(dir_ + name, {0, 0, 64 * 32 - 1}), Graphics::FileNotFoundError);
  }
  EXPECT_THROW(BMP::Image(dir_ + "a.bmp", 64 * 32 - 1), BMP::Image::FileNotFoundError);
  EXPECT_THROW(JPEG::Image(dir_ + "a.jpg", {0, 0, 64 * 32 - 1}), JPEG::Image::FileNotFoundError);
}

TEST_F(PictureLimits, JpegIsDecodedAtTheSmallestScaleThatCoversTheScreen) {
  TestPictures::WriteJpeg(dir_ + "p.jpg", 800, 600, [](int x, int y) { return Quadrants(800, 600, x, y); });
  const struct {
    int coverWidth, coverHeight;
    int width, height;
  } cases[] = {
      {0, 0, 800, 600},         // no screen given: the picture's own size
      {100, 75, 100, 75},       // 1/8
      {100, 76, 200, 150},      // one row more needs 2/8
      {200, 150, 200, 150},     // 2/8
      {201, 10, 300, 225},      // 3/8
      {700, 100, 700, 525},     // 7/8
      {1920, 1080, 800, 600},   // never enlarged: the caller scales up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coverWidth) + "x" + std::to_string(c.coverHeight));
    const auto picture = LoadPicture(dir_ + "p.jpg", {c.coverWidth, c.coverHeight});
    const Graphics::BitmapView b = picture->GetBitmap();
    ASSERT_EQ(b.width, c.width);
    ASSERT_EQ(b.height, c.height);
    const uint8_t* bottomRight = b.pixels + (b.height - 1) * b.pitch + (b.width - 1) * 3;
    const uint8_t* topRight = b.pixels + (b.width - 1) * 3;
    EXPECT_NEAR(bottomRight[0], 255, 8);  // white
    EXPECT_NEAR(topRight[1], 255, 8);     // green
    EXPECT_NEAR(topRight[0], 0, 8);
  }
}

// Runs the load on a thread; a FIFO that would block it is opened for writing and closed,
// which ends any read, so that a fault fails the test instead of hanging it.
void ExpectRefusedWithoutWaiting(const std::string& path, const std::function<void()>& load) {
  auto done = std::async(std::launch::async, load);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << path << " was waited on";
  }
  done.get();
}

TEST_F(PictureLimits, SpecialFilesAreRefusedLikeMissingOnes) {
  ASSERT_EQ(::mkfifo((dir_ + "fifo.jpg").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ + "fifo.bmp").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir_ + "zero.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir_ + "zero.bmp").c_str()), 0);
  ASSERT_EQ(::mkdir((dir_ + "folder.jpg").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir_ + "folder.bmp").c_str(), 0700), 0);
  for (const char* name : {"fifo.jpg", "fifo.bmp", "zero.jpg", "zero.bmp", "folder.jpg", "folder.bmp"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_ + name;
    const bool jpeg = PictureExtension(path) == "JPG";
    ExpectRefusedWithoutWaiting(path, [&] {
      try {
        LoadPicture(path);
        ADD_FAILURE() << "loaded";
      } catch (const Graphics::FileNotFoundError& e) {
        EXPECT_STREQ(e.what(), jpeg ? "Image file not found" : "BMP image file not found");
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    });
    ExpectRefusedWithoutWaiting(path, [&] { EXPECT_FALSE(IsSupportedPicture(path)); });
  }
}

}  // namespace
