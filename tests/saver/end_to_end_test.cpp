// The saver as a user meets it: a real X server, real input, real screenshots, a real
// configuration in a temporary home.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/configuration.h"
#include "tests/support/host_window_process.h"
#include "tests/support/xvfb_fixture.h"
#include "tests/support/xvfb_suite.h"

namespace {

using EndToEnd::ChildProcess;
using EndToEnd::Image;
using TestPictures::Rgb;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRainTimeoutMs = 60000;  // generous: a loaded 2-core machine under ASan

Rgb Pattern(int x, int y) {
  const bool dark = (x / 16 + y / 16) % 2;
  return {uint8_t(x * 255 / kWidth), uint8_t(y * 255 / kHeight), uint8_t(dark ? 40 : 220)};
}

Rgb Stripes(int x, int y) {
  return {uint8_t((x / 8) % 2 ? 250 : 20), uint8_t((y / 8) % 2 ? 200 : 60), uint8_t(x * 255 / kWidth)};
}

// Close to the picture, but not equal: rain on it.
bool RainedOn(const Image& shot, const Image& picture, int tolerance) {
  const double same = EndToEnd::MatchingShare(shot, picture, tolerance);
  return same > 0.6 && same < 0.998;
}

// The saver on an X screen of that size, one for all tests of a suite.
template <int Width, int Height>
class SaverOnScreen : public EndToEnd::XvfbSuite<Width, Height> {
 protected:
  using EndToEnd::XvfbSuite<Width, Height>::server_;

  void SetUp() override {
    ASSERT_NE(server_, nullptr) << "the X server did not start";
    desktop_ = EndToEnd::MakeImage(Width, Height, Pattern);
    EndToEnd::SetRootPicture(*server_, desktop_);
    Xdotool({"mousemove", "200", "200"});
  }

  std::vector<std::string> Environment() const { return home_.Environment(*server_); }

  void WriteConfiguration(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), EndToEnd::BinaryPath("write_configuration"));
    arguments.push_back("--no-lightning");
    arguments.push_back("--no-sound");
    arguments.push_back("--density");
    arguments.push_back("50");
    ASSERT_EQ(EndToEnd::Run(arguments, Environment()), 0);
  }

  std::unique_ptr<ChildProcess> StartSaver(std::vector<std::string> extraEnvironment = {}) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{EndToEnd::BinaryPath("pluvo-screen-saver"), "/s"},
                                          EndToEnd::WithChanges(Environment(), extraEnvironment));
  }

  // Runs the saver until it shows its error box, answers the box as a person would and returns
  // the exit code; what it wrote on standard error is in errors_.
  int RunSaverToItsErrorBox() {
    ChildProcess saver({EndToEnd::BinaryPath("pluvo-screen-saver"), "/s"}, Environment());
    EXPECT_TRUE(EndToEnd::AnswerWindowNamed(*server_, "Pluvo Screen Saver 2.0.6", 60000)) << saver.StandardError();
    const int code = saver.Wait(30000);
    errors_ = saver.StandardError();
    return code;
  }
  std::string errors_;

  void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    ASSERT_EQ(EndToEnd::Run(arguments, Environment()), 0);
  }

  // Waits until the screen shows `picture` with rain on it: close to it, but not equal.
  Image WaitForRainOn(const Image& picture, ChildProcess& saver, int tolerance = 0,
                      const std::string& window = "root") {
    Image shot;
    const bool rained = EndToEnd::WaitFor(
        [&] {
          if (!saver.Running()) return true;
          shot = EndToEnd::TakeScreenshot(*server_, window);
          return RainedOn(shot, picture, tolerance);
        },
        kRainTimeoutMs, 300);
    EXPECT_TRUE(saver.Running()) << saver.StandardError();
    EXPECT_TRUE(rained) << "no rain on the picture; share equal "
                        << EndToEnd::MatchingShare(shot, picture, tolerance);
    return shot;
  }

  int32_t SavedPictureIndex() {
    setenv("XDG_CONFIG_HOME", (home_.path() + "/.config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (home_.path() + "/etc-xdg").c_str(), 1);
    Configuration::LoadConfiguration();
    return Configuration::GetOptionsStorage()->GetPictureIndex();
  }

  EndToEnd::TemporaryHome home_;
  Image desktop_;
};

using SaverEndToEnd = SaverOnScreen<kWidth, kHeight>;

TEST_F(SaverEndToEnd, RainChangesTheDesktopOnlyWhereWaterIsAndAKeyEndsIt) {
  WriteConfiguration({});
  auto saver = StartSaver();
  const Image shot = WaitForRainOn(desktop_, *saver);
  // The rest of the desktop is shown pixel for pixel: not shifted, scaled or recoloured.
  EXPECT_GT(EndToEnd::MatchingShare(shot, desktop_), 0.8);
  Xdotool({"key", "a"});
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  EXPECT_GT(EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), desktop_), 0.999);
}

TEST_F(SaverEndToEnd, AfterTheKeyTheCleanPictureIsShownBeforeTheWindowGoes) {
  // The saver shows a picture of the list, not the desktop, so the two can be told apart.
  const Image picture = EndToEnd::MakeImage(kWidth, kHeight, Stripes);
  EndToEnd::WriteImageAsBmp(home_.File("p.bmp"), picture);
  WriteConfiguration({"--picture", home_.File("p.bmp")});
  const std::string marker = home_.File("saving");
  auto saver = StartSaver({"LD_PRELOAD=" + EndToEnd::BinaryPath("libslow_save_shim.so"),
                           "PLUVO_SAVE_MARKER=" + marker,
                           "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"});
  WaitForRainOn(picture, *saver);
  Xdotool({"key", "Escape"});
  // Held while saving the configuration: after ShutDown, before the window is destroyed.
  ASSERT_TRUE(EndToEnd::WaitFor([&] { return access(marker.c_str(), F_OK) == 0; }, 30000, 20));
  EXPECT_GT(EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), picture), 0.999)
      << "the rain is still on the screen";
  unlink(marker.c_str());
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  EXPECT_GT(EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), desktop_), 0.999);
}

TEST_F(SaverEndToEnd, MouseJitterOfTwoPixelsIsIgnoredButADriftOfThreeEndsIt) {
  WriteConfiguration({});
  auto saver = StartSaver();
  WaitForRainOn(desktop_, *saver);
  for (auto [x, y] : {std::pair{"202", "200"}, {"200", "202"}, {"202", "202"}, {"198", "198"},
                      {"201", "199"}}) {
    Xdotool({"mousemove", x, y});
  }
  EXPECT_FALSE(EndToEnd::WaitFor([&] { return !saver->Running(); }, 2000)) << "jitter ended the saver";
  for (const char* x : {"201", "202", "203"}) Xdotool({"mousemove", x, "200"});
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
}

TEST_F(SaverEndToEnd, ASecondSaverLeavesAtOnceWhileTheFirstRuns) {
  WriteConfiguration({});
  auto first = StartSaver();
  WaitForRainOn(desktop_, *first);
  auto second = StartSaver();
  EXPECT_EQ(second->Wait(20000), 0);
  EXPECT_TRUE(first->Running());
  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(30000), 0) << first->StandardError();
}

TEST_F(SaverEndToEnd, PicturesAreShownInTurnAndTheIndexIsSaved) {
  const Image a = EndToEnd::MakeImage(kWidth, kHeight, Stripes);
  const Image b = EndToEnd::MakeImage(kWidth, kHeight, [](int x, int y) {
    return Rgb{uint8_t(255 - x * 255 / kWidth), 90, uint8_t((x / 32 + y / 32) % 2 ? 230 : 10)};
  });
  EndToEnd::WriteImageAsJpeg(home_.File("a.jpg"), a);
  EndToEnd::WriteImageAsBmp(home_.File("b.bmp"), b);
  WriteConfiguration({"--picture", home_.File("a.jpg"), "--picture", home_.File("b.bmp")});
  {
    auto saver = StartSaver();
    WaitForRainOn(a, *saver, 24);
    Xdotool({"key", "space"});
    ASSERT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  }
  EXPECT_EQ(SavedPictureIndex(), 1);
  {
    auto saver = StartSaver();
    WaitForRainOn(b, *saver);
    saver->Signal(SIGTERM);  // a standalone SIGTERM ends it cleanly and saves too
    ASSERT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  }
  EXPECT_EQ(SavedPictureIndex(), 2);  // the next start wraps to the first picture
}

TEST_F(SaverEndToEnd, ARestartPutsUpTheNextPictureOnDryGlass) {
  const Image a = EndToEnd::MakeImage(kWidth, kHeight, Stripes);
  const Image b = EndToEnd::MakeImage(kWidth, kHeight, Pattern);
  EndToEnd::WriteImageAsBmp(home_.File("a.bmp"), a);
  EndToEnd::WriteImageAsBmp(home_.File("b.bmp"), b);
  WriteConfiguration({"--picture", home_.File("a.bmp"), "--picture", home_.File("b.bmp"),
                      "--restart", "4"});
  auto saver = StartSaver();
  WaitForRainOn(a, *saver);
  // The restart comes 4 s after the start: the next picture, without the old picture's water.
  ASSERT_TRUE(EndToEnd::WaitFor(
      [&] { return EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), b) > 0.9; },
      kRainTimeoutMs, 200))
      << saver->StandardError();
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->Wait(30000), 0);
  EXPECT_EQ(SavedPictureIndex(), 2);
}

TEST_F(SaverEndToEnd, ASmallPictureFillsTheScreen) {
  const auto quadrants = [](int x, int y, int w, int h) {
    const int q = (x * 2 / w) + 2 * (y * 2 / h);
    const Rgb colours[4] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};
    return colours[q];
  };
  TestPictures::WriteBmp(home_.File("small.bmp"), 640, 480,
                         [&](int x, int y) { return quadrants(x, y, 640, 480); });
  WriteConfiguration({"--picture", home_.File("small.bmp")});
  auto saver = StartSaver();
  const Image filled = EndToEnd::MakeImage(kWidth, kHeight, [&](int x, int y) {
    return quadrants(x, y, kWidth, kHeight);
  });
  WaitForRainOn(filled, *saver);
  saver->Signal(SIGINT);  // ends a standalone run cleanly, like SIGTERM
  EXPECT_EQ(saver->Wait(30000), 0);
}

TEST_F(SaverEndToEnd, AGreyJpegShowsGrey) {
  TestPictures::WriteJpeg(home_.File("grey.jpg"), 800, 600, [](int, int) { return Rgb{128, 0, 0}; }, true);
  WriteConfiguration({"--picture", home_.File("grey.jpg")});
  auto saver = StartSaver();
  const Image grey = EndToEnd::MakeImage(kWidth, kHeight, [](int, int) { return Rgb{128, 128, 128}; });
  ASSERT_TRUE(EndToEnd::WaitFor(
      [&] { return EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), grey, 2) > 0.95; },
      kRainTimeoutMs, 300))
      << saver->StandardError();
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->Wait(30000), 0);
}

TEST_F(SaverEndToEnd, ASidewaysCmykPhotoShowsUprightInItsColours) {
  // A print workflow's CMYK file of a photo taken with the camera on its side: stored 1536 wide
  // and 2048 high, with "turn 90 degrees clockwise" in its EXIF block. Upright it is 2048 x 1536,
  // red and green above, blue and brown below; the saver decodes it at half size for the screen.
  const auto upright = [](int x, int y, int width, int height) {
    if (y < height / 2) return x < width / 2 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
    return x < width / 2 ? Rgb{0, 0, 255} : Rgb{128, 64, 0};
  };
  TestPictures::WriteJpeg(home_.File("sideways.jpg"), 1536, 2048,
                          [&](int x, int y) { return upright(2047 - y, x, 2048, 1536); },
                          TestPictures::JpegForm{TestPictures::JpegInk::kAdobeCmyk, false,
                                                 TestPictures::ExifOrientation(6, true)});
  WriteConfiguration({"--picture", home_.File("sideways.jpg")});
  auto saver = StartSaver();
  const Image want = EndToEnd::MakeImage(kWidth, kHeight, [&](int x, int y) { return upright(x, y, kWidth, kHeight); });
  ASSERT_TRUE(EndToEnd::WaitFor(
      [&] { return EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), want, 12) > 0.9; },
      kRainTimeoutMs, 300))
      << saver->StandardError();
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->Wait(30000), 0);
}

TEST_F(SaverEndToEnd, PictureErrorsEndTheSaverWithTheirTexts) {
  struct Case {
    std::string picture;
    std::string message;
  };
  TestPictures::WriteBytes(home_.File("corrupt.jpg"), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + "garbage");
  // A picture too large to hold and a FIFO are refused as pictures that cannot be loaded.
  TestPictures::WriteJpeg(home_.File("small.jpg"), 16, 16, [](int, int) { return Rgb{9, 9, 9}; });
  TestPictures::WriteBytes(home_.File("huge.jpg"),
                           TestPictures::WithJpegSize(TestPictures::ReadBytes(home_.File("small.jpg")), 20000, 20000));
  ASSERT_EQ(mkfifo(home_.File("fifo.jpg").c_str(), 0600), 0);
  const auto notFound = [](const std::string& path) {
    return "Sorry: Background image file \"" + path +
           "\" not found. Perhaps it was renamed or deleted. You can use the "
           "settings dialog to remove this file from the list of background images.\n";
  };
  const Case cases[] = {
      {home_.File("gone.jpg"), notFound(home_.File("gone.jpg"))},
      {home_.File("huge.jpg"), notFound(home_.File("huge.jpg"))},
      {home_.File("fifo.jpg"), notFound(home_.File("fifo.jpg"))},
      {home_.File("corrupt.jpg"), "Sorry: JPEG library error: "},
  };
  for (const Case& c : cases) {
    WriteConfiguration({"--picture", c.picture});
    EXPECT_EQ(RunSaverToItsErrorBox(), 0);
    EXPECT_NE(errors_.find(c.message), std::string::npos) << errors_;
  }
  // The index did not move: the next start meets the same picture.
  EXPECT_EQ(SavedPictureIndex(), 0);
}

TEST_F(SaverEndToEnd, AStoredModeTheDisplayCannotShowEndsWithTheDisplayError) {
  struct Case {
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {"-1x1x32", "Platform: display mode size out of range\n"},
      {"640x480x7", "Platform: display depth 7 is not drawn here\n"},
  };
  for (const Case& c : cases) {
    WriteConfiguration({"--mode", c.mode});
    EXPECT_EQ(RunSaverToItsErrorBox(), 0);
    // A display error is a verbose one: its report, then SDL's reason.
    EXPECT_NE(errors_.find("\n\nDirectX error!\nSeverity: 1."), std::string::npos) << c.mode << ": " << errors_;
    EXPECT_NE(errors_.find(c.message), std::string::npos) << c.mode << ": " << errors_;
  }
}

// A screen-saver host stands in: a separate process owns the window the saver draws into.
using HostWindow = EndToEnd::HostWindowProcess;

TEST_F(SaverEndToEnd, UnderAHostItDrawsIntoTheHostWindowAndEndsOnSigterm) {
  const Image a = EndToEnd::MakeImage(640, 480, Stripes);
  const Image b = EndToEnd::MakeImage(640, 480, Pattern);
  EndToEnd::WriteImageAsBmp(home_.File("a.bmp"), a);
  EndToEnd::WriteImageAsBmp(home_.File("b.bmp"), b);
  WriteConfiguration({"--picture", home_.File("a.bmp"), "--picture", home_.File("b.bmp")});
  HostWindow host(Environment(), 640, 480);
  ASSERT_FALSE(host.id().empty());
  auto saver = StartSaver({"XSCREENSAVER_WINDOW=" + host.id()});
  WaitForRainOn(a, *saver, 0, host.id());
  Xdotool({"key", "a"});  // the host owns the input
  EXPECT_FALSE(EndToEnd::WaitFor([&] { return !saver->Running(); }, 1500));
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  // The clean picture was put back into the host's window before the saver left it.
  EXPECT_GT(EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_, host.id()), a), 0.999);
  EXPECT_EQ(SavedPictureIndex(), 1);
}

TEST_F(SaverEndToEnd, UnderAHostItEndsWhenTheWindowGoes) {
  const Image a = EndToEnd::MakeImage(640, 480, Stripes);
  EndToEnd::WriteImageAsBmp(home_.File("a.bmp"), a);
  WriteConfiguration({"--picture", home_.File("a.bmp"), "--picture", home_.File("a.bmp")});
  HostWindow host(Environment(), 640, 480);
  auto saver = StartSaver({"XSCREENSAVER_WINDOW=" + host.id()});
  WaitForRainOn(a, *saver, 0, host.id());
  host.Destroy();
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  EXPECT_EQ(SavedPictureIndex(), 1);
}

}  // namespace

namespace {

constexpr int kMonitorWidth = 1280;
constexpr int kMonitorHeight = 720;

// Two monitors side by side on one screen, as XRandR reports them to the saver.
class SaverOnTwoMonitors : public SaverOnScreen<2 * kMonitorWidth, kMonitorHeight> {
 protected:
  void SetUp() override {
    SaverOnScreen::SetUp();
    // The screen's own output goes to the left monitor; the right one has none.
    Xrandr({"--setmonitor", "left", "1280/338x720/190+0+0", "screen"});
    Xrandr({"--setmonitor", "right", "1280/338x720/190+1280+0", "none"});
  }

  void Xrandr(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/xrandr");
    ASSERT_EQ(EndToEnd::Run(arguments, Environment()), 0);
  }

  static Image Half(const Image& image, int which) {
    return EndToEnd::MakeImage(kMonitorWidth, kMonitorHeight, [&](int x, int y) {
      return image.At(which * kMonitorWidth + x, y);
    });
  }

  // Waits for rain on both monitors; returns the screenshot that shows it.
  Image WaitForRainOnBothHalves(const Image& expected, ChildProcess& saver, int tolerance = 0) {
    Image shot;
    const bool rained = EndToEnd::WaitFor(
        [&] {
          if (!saver.Running()) return true;
          shot = EndToEnd::TakeScreenshot(*server_);
          return RainedOn(Half(shot, 0), Half(expected, 0), tolerance) &&
                 RainedOn(Half(shot, 1), Half(expected, 1), tolerance);
        },
        kRainTimeoutMs, 300);
    EXPECT_TRUE(saver.Running()) << saver.StandardError();
    EXPECT_TRUE(rained) << "share equal, left " << EndToEnd::MatchingShare(Half(shot, 0), Half(expected, 0), tolerance)
                        << ", right " << EndToEnd::MatchingShare(Half(shot, 1), Half(expected, 1), tolerance);
    return shot;
  }
};

TEST_F(SaverOnTwoMonitors, EachMonitorShowsItsPartOfTheDesktopWithRainAndAKeyEndsIt) {
  WriteConfiguration({});
  auto saver = StartSaver();
  const Image shot = WaitForRainOnBothHalves(desktop_, *saver);
  // The desktop pixel for pixel, where there is no water: not shifted or scaled.
  EXPECT_GT(EndToEnd::MatchingShare(shot, desktop_), 0.8);
  Xdotool({"key", "a"});
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  EXPECT_GT(EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), desktop_), 0.999);
}

TEST_F(SaverOnTwoMonitors, ThePictureFillsEachMonitor) {
  const auto quadrants = [](int x, int y, int w, int h) {
    const Rgb colours[4] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};
    return colours[(x * 2 / w) + 2 * (y * 2 / h)];
  };
  TestPictures::WriteBmp(home_.File("small.bmp"), 640, 480,
                         [&](int x, int y) { return quadrants(x, y, 640, 480); });
  WriteConfiguration({"--picture", home_.File("small.bmp")});
  auto saver = StartSaver();
  const Image twice = EndToEnd::MakeImage(2 * kMonitorWidth, kMonitorHeight, [&](int x, int y) {
    return quadrants(x % kMonitorWidth, y, kMonitorWidth, kMonitorHeight);
  });
  WaitForRainOnBothHalves(twice, *saver);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
}

TEST_F(SaverOnTwoMonitors, UnderAHostItsWindowAcrossBothMonitorsIsOneScreen) {
  // The host gives one window per monitor; a window across the seam is still one screen.
  const Image picture = EndToEnd::MakeImage(1600, 480, Stripes);
  EndToEnd::WriteImageAsBmp(home_.File("a.bmp"), picture);
  WriteConfiguration({"--picture", home_.File("a.bmp")});
  HostWindow host(Environment(), 1600, 480);
  ASSERT_FALSE(host.id().empty());
  auto saver = StartSaver({"XSCREENSAVER_WINDOW=" + host.id()});
  WaitForRainOn(picture, *saver, 0, host.id());
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->Wait(30000), 0) << saver->StandardError();
  EXPECT_GT(EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_, host.id()), picture), 0.999);
}

}  // namespace
