// `pluvo-screen-saver /c` under a real X server with Qt's xcb platform, driven with real keys:
// the Settings dialog, "Options...", every page of the sheet, Escape, Close. At a scale factor
// of 2 everything is twice the size. With PLUVO_SCREENSHOT_DIR set the screenshots are kept
// there (the README's pictures come from this run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/host_window_process.h"
#include "tests/support/xvfb_fixture.h"
#include "tests/support/xvfb_suite.h"

namespace {

using EndToEnd::ChildProcess;
using EndToEnd::Image;

constexpr int kTimeoutMs = 60000;  // a loaded 2-core machine under ASan
constexpr char kDialogTitle[] = "^Pluvo Screen Saver 2\\.0\\.6$";
constexpr char kSheetTitle[] = "^Pluvo Screen Saver Options$";
const char* const kPages[] = {"rain", "lightning", "display", "sound", "background"};

class SettingsEndToEnd : public EndToEnd::XvfbSuite<1280, 1024> {
 protected:
  void SetUp() override {
    ASSERT_NE(server_, nullptr) << "the X server did not start";
    ASSERT_EQ(EndToEnd::Run({EndToEnd::BinaryPath("write_configuration")}, home_.Environment(*server_)), 0);
  }

  std::vector<std::string> Environment() const {
    std::vector<std::string> env = home_.Environment(*server_);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("QT_FONT_DPI=96");
    env.push_back("QT_SCALE_FACTOR=" + std::to_string(scale_));
    return env;
  }

  int Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    return EndToEnd::Run(arguments, Environment(), kTimeoutMs);
  }
  // Waits for the window, gives it the keyboard and types the keys. The keys go as real input
  // (XTEST), not sent to the window: a key whose press closes the window is still released.
  int Keys(const char* title, std::vector<std::string> keys) {
    if (const int code = Xdotool({"search", "--sync", "--name", title, "windowfocus", "--sync"})) return code;
    keys.insert(keys.begin(), {"key", "--delay", "50"});
    return Xdotool(keys);
  }
  bool Shown(const char* title) { return Xdotool({"search", "--onlyvisible", "--name", title}) == 0; }

  // Empty while the window cannot be read (not mapped yet, or changing), so callers wait.
  Image Shot(const char* title) {
    try {
      return EndToEnd::TakeScreenshot(*server_, WindowId(title));
    } catch (const std::runtime_error& error) {
      lastShotError_ = std::string(error.what()) + " (window \"" + WindowId(title) + "\")";
      return {};
    }
  }
  std::string WindowId(const char* title) {
    const std::string file = home_.File("window-id");
    EndToEnd::Run({"/bin/sh", "-c", "exec /usr/bin/xdotool search --name \"$0\" > \"$1\"", title, file},
                  Environment());
    std::ifstream in(file);
    std::string id;
    in >> id;
    return id;
  }
  void Keep(const char* title, const std::string& name) {
    const char* folder = std::getenv("PLUVO_SCREENSHOT_DIR");
    if (!folder) return;
    const std::string suffix = scale_ == 1 ? "" : "@" + std::to_string(scale_) + "x";
    EndToEnd::Run({"/usr/bin/import", "-window", WindowId(title),
                   std::string(folder) + "/settings-" + name + suffix + ".png"},
                  Environment());
  }
  std::vector<uint8_t> StoredConfiguration() const {
    std::ifstream file(home_.File(".config/Veltrane/Pluvo Screen Saver/Configuration"), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
  }

  // Runs the settings through every page at this scale; the width of the sheet.
  void RunThroughThePages(int scale, int& sheetWidth);

  EndToEnd::TemporaryHome home_;
  int scale_ = 1;
  std::string lastShotError_;
};

void SettingsEndToEnd::RunThroughThePages(int scale, int& sheetWidth) {
  scale_ = scale;
  const std::vector<uint8_t> before = StoredConfiguration();
  ChildProcess settings({EndToEnd::BinaryPath("pluvo-screen-saver"), "/c"}, Environment());

  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", kDialogTitle}), 0) << settings.StandardError();
  Image dialog;
  ASSERT_TRUE(EndToEnd::WaitFor([&] { return (dialog = Shot(kDialogTitle)).width > 0; }, kTimeoutMs))
      << lastShotError_ << "; running " << settings.Running() << "; " << settings.StandardError();
  EXPECT_GT(dialog.height, dialog.width);  // 147 x 188 dialog units
  Keep(kDialogTitle, "dialog");

  // The focus starts on "Options...".
  ASSERT_EQ(Keys(kDialogTitle, {"space"}), 0);
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", kSheetTitle}), 0) << settings.StandardError();
  Image previous;
  for (int page = 0; page < 5; ++page) {
    if (page > 0) {
      ASSERT_EQ(Keys(kSheetTitle, {"ctrl+Tab"}), 0);
      ASSERT_TRUE(EndToEnd::WaitFor([&] {
        const Image shot = Shot(kSheetTitle);
        return shot.width > 0 && shot.width == previous.width && shot.height == previous.height &&
               EndToEnd::MatchingShare(shot, previous) < 0.97;
      }, kTimeoutMs, 200)) << "page " << kPages[page] << " did not show";
    }
    // Give a page a moment to be painted whole before it is kept.
    Image shot;
    ASSERT_TRUE(EndToEnd::WaitFor([&] {
      shot = Shot(kSheetTitle);
      const Image again = Shot(kSheetTitle);
      return shot.width > 0 && again.width == shot.width && again.height == shot.height &&
             EndToEnd::MatchingShare(shot, again) == 1.0;
    }, kTimeoutMs, 200));
    Keep(kSheetTitle, kPages[page]);
    previous = shot;
  }
  sheetWidth = previous.width;

  ASSERT_EQ(Keys(kSheetTitle, {"Escape"}), 0);
  ASSERT_TRUE(EndToEnd::WaitFor([&] { return !Shown(kSheetTitle); }, kTimeoutMs));
  ASSERT_EQ(Keys(kDialogTitle, {"Return"}), 0);  // "Close" is the default button
  EXPECT_EQ(settings.Wait(kTimeoutMs), 0) << settings.StandardError();
  EXPECT_EQ(StoredConfiguration(), before);
}

TEST_F(SettingsEndToEnd, EveryPageShowsAndEscapeLeavesTheConfigurationAlone) {
  int normal = 0, doubled = 0;
  RunThroughThePages(1, normal);
  if (HasFatalFailure()) return;
  RunThroughThePages(2, doubled);
  // Scaled by 2 the sheet is twice as large (a pixel or two of rounding aside).
  EXPECT_GT(normal, 0);
  EXPECT_NEAR(doubled, 2 * normal, 4);
}

TEST_F(SettingsEndToEnd, WithAWindowGivenTheDialogStaysAboveIt) {
  EndToEnd::HostWindowProcess owner(home_.Environment(*server_), 300, 200);
  ASSERT_FALSE(owner.id().empty());
  const unsigned long ownerId = std::stoul(owner.id(), nullptr, 16);
  ChildProcess settings({EndToEnd::BinaryPath("pluvo-screen-saver"), "/c:" + std::to_string(ownerId)},
                        Environment());
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", kDialogTitle}), 0) << settings.StandardError();

  Display* display = XOpenDisplay(server_->display().c_str());
  ASSERT_NE(display, nullptr);
  Window transientFor = 0;
  XGetTransientForHint(display, Window(std::stoul(WindowId(kDialogTitle))), &transientFor);
  XCloseDisplay(display);
  EXPECT_EQ(transientFor, ownerId);

  ASSERT_EQ(Keys(kDialogTitle, {"Return"}), 0);
  EXPECT_EQ(settings.Wait(kTimeoutMs), 0) << settings.StandardError();
}

}  // namespace
