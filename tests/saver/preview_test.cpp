// The preview in a host's window, under a real X server: the title picture scaled to fill,
// repainted when uncovered or resized, and the process ending with the window.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/resources.h"
#include "saver/averaging_scale.h"
#include "saver/bmp_image_sdl.h"
#include "tests/support/host_window_process.h"
#include "tests/support/xvfb_fixture.h"
#include "tests/support/xvfb_suite.h"

namespace {

using EndToEnd::ChildProcess;
using EndToEnd::HostWindowProcess;
using EndToEnd::Image;

constexpr int kStartTimeoutMs = 60000;  // a loaded 2-core machine under ASan

// Bitmap 104 scaled by averaging to the given size: what the preview must show.
Image ExpectedPreview(int width, int height) {
  const Resources::Entry* resource = Resources::FindBitmap(104);
  const BMP::Image picture(resource->bytes, resource->size);
  const Graphics::Bitmap scaled = Graphics::ScaleByAveraging(picture.GetBitmap(), width, height);
  return EndToEnd::MakeImage(width, height, [&](int x, int y) {
    const uint8_t* bgr = scaled.pixels.data() + size_t(scaled.pitch) * y + x * 3;
    return TestPictures::Rgb{bgr[2], bgr[1], bgr[0]};
  });
}

class PreviewTest : public EndToEnd::XvfbSuite<640, 480> {
 protected:
  void SetUp() override {
    ASSERT_NE(server_, nullptr) << "the X server did not start";
    ASSERT_EQ(EndToEnd::Run({EndToEnd::BinaryPath("write_configuration")}, Environment()), 0);
  }
  std::vector<std::string> Environment() const { return home_.Environment(*server_); }

  std::unique_ptr<ChildProcess> StartPreview(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{EndToEnd::BinaryPath("pluvo-screen-saver")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(argv, Environment());
  }

  // Waits until the window shows the picture scaled to its size.
  bool ShowsPreview(const std::string& window, int width, int height, int timeoutMs = kStartTimeoutMs) {
    const Image expected = ExpectedPreview(width, height);
    return EndToEnd::WaitFor([&] {
      const Image shot = EndToEnd::TakeScreenshot(*server_, window);
      return shot.width == width && shot.height == height && EndToEnd::MatchingShare(shot, expected) == 1.0;
    }, timeoutMs, 200);
  }

  void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    ASSERT_EQ(EndToEnd::Run(arguments, Environment()), 0);
  }

  EndToEnd::TemporaryHome home_;
};

TEST_F(PreviewTest, FillsTheHostsAreaRepaintsFollowsItsSizeAndEndsWithIt) {
  HostWindowProcess host(Environment(), 152, 112);
  ASSERT_FALSE(host.id().empty());
  auto preview = StartPreview({"/p", std::to_string(std::stoul(host.id(), nullptr, 16))});
  ASSERT_TRUE(ShowsPreview(host.id(), 152, 112)) << preview->StandardError();

  {  // Another window over part of it, then gone: the uncovered part is painted again.
    HostWindowProcess cover(Environment(), 100, 80);
    ASSERT_TRUE(EndToEnd::WaitFor([&] {
      const TestPictures::Rgb p = EndToEnd::TakeScreenshot(*server_, host.id()).At(50, 40);
      return p.r == 0 && p.g == 0 && p.b == 0;
    }, 30000));
  }
  EXPECT_TRUE(ShowsPreview(host.id(), 152, 112, 30000));

  Xdotool({"windowsize", host.id(), "300", "200"});
  EXPECT_TRUE(ShowsPreview(host.id(), 300, 200, 30000));

  host.Destroy();
  EXPECT_EQ(preview->Wait(30000), 0) << preview->StandardError();
}

TEST_F(PreviewTest, AHostsWindowIdGivesThePreviewToo) {
  HostWindowProcess host(Environment(), 200, 150);
  ASSERT_FALSE(host.id().empty());
  auto preview = StartPreview({"-window-id", host.id()});
  ASSERT_TRUE(ShowsPreview(host.id(), 200, 150)) << preview->StandardError();
  host.Destroy();
  EXPECT_EQ(preview->Wait(30000), 0) << preview->StandardError();
}

TEST_F(PreviewTest, WithoutAUsableParentItEndsAtOnce) {
  const std::vector<std::vector<std::string>> cases = {
      {"/p", "0"},
      {"/p"},
      {"/p", "12345"},          // no such window
      {"-window-id", "0x1fffffff"},
  };
  for (const auto& arguments : cases) {
    auto preview = StartPreview(arguments);
    EXPECT_EQ(preview->Wait(20000), 0) << arguments.back() << ": " << preview->StandardError();
  }
}

}  // namespace
