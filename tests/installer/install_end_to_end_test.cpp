// Installing and uninstalling as a person does, on a real X server: the installer on Qt's xcb
// platform, every page answered with the Enter key (xdotool), then the installed launcher, the
// question answered "Yes" with Enter and the removal copy's message closed the same way.
// Runs as root here, so it installs for the machine: the prefix lies in the temporary home.
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/named_objects.h"
#include "tests/support/desktop_home.h"
#include "tests/support/xvfb_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

class InstallEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    home_.Set("DISPLAY", server_.display());
    home_.Set("QT_QPA_PLATFORM", "xcb");
    home_.Set("ASAN_OPTIONS", "detect_leaks=0");  // the X and font libraries keep their caches
    fs::create_directories(home_.Path("home/Desktop"));
  }

  std::vector<std::string> Environment() {
    std::vector<std::string> env;
    for (char** variable = environ; *variable; ++variable) env.emplace_back(*variable);
    return env;
  }

  std::vector<std::string> Windows(const std::string& title) {
    const std::string ids = Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
    std::vector<std::string> found;
    for (size_t start = 0, end; (end = ids.find('\n', start)) != std::string::npos; start = end + 1) {
      found.push_back(ids.substr(start, end - start));
    }
    return found;
  }

  // Once `ready` holds, waits for a shown window of that title, keeps a screenshot of it when
  // asked to, gives it the keyboard, presses Enter and waits until the window has gone (the
  // server may give the next window the same id).
  void PressEnterIn(const std::string& title, const std::string& screenshot = "",
                    const std::function<bool()>& ready = nullptr) {
    if (ready) {
      ASSERT_TRUE(EndToEnd::WaitFor(ready, 60000, 200)) << "before \"" << title << "\"";
    }
    std::string id;
    ASSERT_TRUE(EndToEnd::WaitFor(
        [&] {
          const std::vector<std::string> found = Windows(title);
          if (!found.empty()) id = found.back();
          return !found.empty();
        },
        30000, 200))
        << "no window \"" << title << "\"";
    usleep(300000);  // the first paint
    const char* folder = std::getenv("PLUVO_SCREENSHOT_DIR");
    if (!screenshot.empty() && folder) {
      EndToEnd::Run({"/usr/bin/import", "-window", id, std::string(folder) + "/" + screenshot}, Environment());
    }
    // No window manager: the test gives the window the keyboard itself.
    EndToEnd::Run({"/usr/bin/xdotool", "windowfocus", id}, Environment());
    usleep(200000);
    ASSERT_EQ(EndToEnd::Run({"/usr/bin/xdotool", "key", "Return"}, Environment()), 0);
    EXPECT_TRUE(EndToEnd::WaitFor(
        [&] {
          const std::vector<std::string> found = Windows(title);
          return std::find(found.begin(), found.end(), id) == found.end();
        },
        30000, 200))
        << "\"" << title << "\" stays after Enter";
  }

  EndToEnd::XvfbServer server_{1024, 768};
  DesktopHome home_{"e2e home"};
};

TEST_F(InstallEndToEnd, InstallWithEnterThenUninstallWithYes) {
  EndToEnd::ChildProcess installer({EndToEnd::BinaryPath("pluvo")}, Environment());
  PressEnterIn("Pluvo Screen Saver Installation", "install-welcome.png");
  PressEnterIn("License Agreement", "install-license.png");
  PressEnterIn("Pluvo Screen Saver Installation", "install-options.png");
  // The finish page has the progress page's title: it is the one shown once the last step is done.
  PressEnterIn("Pluvo Screen Saver Installation", "install-finish.png",
               [&] { return fs::exists(home_.Path("home/.xscreensaver")); });
  ASSERT_EQ(installer.Wait(30000), 0) << installer.StandardError();

  const std::string prefix = home_.Path("usr/local");
  const std::string saver = prefix + "/bin/pluvo-screen-saver";
  const std::string folder = prefix + "/share/Pluvo Screen Saver";
  const std::string menu = home_.Path("home/.local/share/applications/Pluvo Screen Saver");
  EXPECT_EQ(ListTree(folder), (std::vector<std::string>{"History.txt", "License.txt", "ReadMe.txt",
                                                         "Screen Saver Icon.png", "Uninstall", "Veltrane.url"}));
  EXPECT_EQ(ListTree(menu).size(), 6u);
  EXPECT_TRUE(fs::exists(saver));
  EXPECT_TRUE(fs::exists(home_.Path("home/Desktop/Pluvo Screen Saver.desktop")));
  EXPECT_TRUE(fs::exists(home_.Path("etc/xdg/Veltrane/Uninstall/Pluvo Screen Saver/UninstallString")));
  EXPECT_TRUE(fs::exists(home_.Path("etc/xdg/Veltrane/Pluvo Screen Saver/Configuration")));
  EXPECT_NE(ReadWholeFile(home_.Path("home/.xscreensaver")).value_or("").find(saver), std::string::npos);

  // The installed launcher starts the installed saver's uninstall mode.
  NamedObjects::Event uninstalled("PSS_UNINSTALLED");
  ASSERT_EQ(EndToEnd::Run({folder + "/Uninstall"}, Environment()), 0);
  PressEnterIn("Uninstall", "uninstall-question.png");
  PressEnterIn("Pluvo Screen Saver", "uninstall-done.png");
  EXPECT_TRUE(uninstalled.Wait(30000)) << "the removal step signals when it is done";
  EXPECT_TRUE(EndToEnd::WaitFor([&] { return !fs::exists(saver); }, 15000));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_FALSE(fs::exists(home_.Path("home/Desktop/Pluvo Screen Saver.desktop")));
  EXPECT_FALSE(fs::exists(home_.Path("etc/xdg/Veltrane/Uninstall")));
  EXPECT_TRUE(fs::exists(home_.Path("etc/xdg/Veltrane/Pluvo Screen Saver/Configuration"))) << "options stay";
}

}  // namespace
