// The saver under XScreenSaver 6, as a user meets it: the daemon and its settings program run
// for real on an X server of the test's own, as a user of their own (XScreenSaver refuses
// root), in a temporary home where the user installed the package with `pluvo`.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/configuration.h"
#include "options/screen_saver_options_storage.h"
#include "tests/support/xvfb_fixture.h"
#include "tests/support/xvfb_suite.h"

namespace {

using EndToEnd::ChildProcess;
using EndToEnd::Image;

constexpr int kWidth = 1440;  // the settings window and its per-mode dialog side by side
constexpr int kHeight = 900;
constexpr int kRainTimeoutMs = 60000;  // generous: a loaded 2-core machine under ASan

TestPictures::Rgb Desktop(int x, int y) {
  const bool dark = (x / 24 + y / 24) % 2;
  return {uint8_t(40 + x * 200 / kWidth), uint8_t(60 + y * 160 / kHeight), uint8_t(dark ? 60 : 210)};
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The NUL-separated words of /proc/<pid>/cmdline or environ.
std::vector<std::string> ProcessWords(pid_t pid, const char* what) {
  std::vector<std::string> words;
  std::istringstream text(ReadFile("/proc/" + std::to_string(pid) + "/" + what));
  for (std::string word; std::getline(text, word, '\0');) words.push_back(word);
  return words;
}

// Running processes of `uid` whose program is `saver`.
std::vector<pid_t> SaverProcesses(uid_t uid, const std::string& saver) {
  std::vector<pid_t> found;
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  while (dirent* entry = readdir(proc.get())) {
    const pid_t pid = std::atoi(entry->d_name);
    struct stat status {};
    if (pid <= 0 || stat(("/proc/" + std::string(entry->d_name)).c_str(), &status) != 0 ||
        status.st_uid != uid) {
      continue;
    }
    const std::vector<std::string> argv = ProcessWords(pid, "cmdline");
    std::error_code error;
    if (!argv.empty() && std::filesystem::equivalent(argv[0], saver, error)) found.push_back(pid);
  }
  return found;
}

// The word after `marker` in the first line of `log` that holds every one of `markers` (then
// `marker`); empty when there is none. A word ends at a blank, a quote or a parenthesis.
std::string WordAfter(const std::string& log, const std::vector<std::string>& markers, const std::string& marker) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (!std::all_of(markers.begin(), markers.end(), [&](const std::string& m) { return line.find(m) != std::string::npos; })) {
      continue;
    }
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const size_t start = at + marker.size();
    return line.substr(start, line.find_first_of(" \"()", start) - start);
  }
  return {};
}

unsigned long WindowId(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

void WritePng(const std::string& path, const Image& image) {
  const std::string bmp = path + ".bmp";
  EndToEnd::WriteImageAsBmp(bmp, image);
  EndToEnd::Run({"/usr/bin/convert", bmp, path}, {"PATH=/usr/bin:/bin"});
  unlink(bmp.c_str());
}

class XScreenSaverHost : public EndToEnd::XvfbSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    ASSERT_NE(server_, nullptr) << "the X server did not start";
    ChooseUser();
    desktop_ = EndToEnd::MakeImage(kWidth, kHeight, Desktop);
    EndToEnd::SetRootPicture(*server_, desktop_);
    for (const std::string& variable : home_.Environment(*server_)) {  // where the test reads the configuration
      const size_t equals = variable.find('=');
      setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    GiveTheHomeToTheUser();
    InstallWithPluvo();
    ASSERT_EQ(RunAsUser({EndToEnd::BinaryPath("write_configuration"), "--no-sound", "--no-lightning",
                         "--density", "50"}),
              0);
    daemon_ = std::make_unique<ChildProcess>(
        AsUser({"/usr/bin/xscreensaver", "--no-splash", "--verbose"}), home_.Environment(*server_));
    ASSERT_TRUE(EndToEnd::WaitFor([&] { return RunAsUser({"/usr/bin/xscreensaver-command", "-time"}) == 0; },
                                  30000, 200))
        << daemon_->StandardError();
  }

  void TearDown() override {
    if (daemon_) {
      daemon_->Signal(SIGTERM);
      daemon_->Wait(20000);
    }
  }

  // XScreenSaver refuses root: as root the host runs as a user id nobody has.
  void ChooseUser() {
    if (getuid() != 0) {
      uid_ = getuid();
      return;
    }
    for (uid_ = 61000 + getpid() % 3000; getpwuid(uid_) != nullptr;) ++uid_;
    wrap_ = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(uid_),
             "--clear-groups", "--"};
  }

  std::vector<std::string> AsUser(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), wrap_.begin(), wrap_.end());
    return argv;
  }
  int RunAsUser(const std::vector<std::string>& argv, std::string* standardError = nullptr) {
    return EndToEnd::Run(AsUser(argv), home_.Environment(*server_), 60000, standardError);
  }

  // The user installs the package with `pluvo`, answering each page with its default button
  // (Next, Yes, Next, Finish): the saver goes to ~/.local/bin and becomes XScreenSaver's one
  // display mode.
  void InstallWithPluvo() {
    std::vector<std::string> environment = home_.Environment(*server_);
    environment.push_back("QT_QPA_PLATFORM=xcb");
    ChildProcess pluvo(AsUser({EndToEnd::BinaryPath("pluvo")}), environment);
    const std::vector<std::string> pressReturn = {
        "/bin/sh", "-c",
        "w=$(xdotool search --onlyvisible --name 'Pluvo Screen Saver Installation|License Agreement' | tail -1)"
        " && xdotool windowfocus --sync \"$w\" key Return"};
    EXPECT_TRUE(EndToEnd::WaitFor(
        [&] {
          if (!pluvo.Running()) return true;
          EndToEnd::Run(pressReturn, home_.Environment(*server_), 10000);
          return false;
        },
        180000, 1500))
        << "the installer did not finish";
    ASSERT_EQ(pluvo.Wait(10000), 0) << pluvo.StandardError();
    ASSERT_NE(ReadFile(home_.File(".xscreensaver")).find(InstalledSaver()), std::string::npos)
        << ReadFile(home_.File(".xscreensaver"));
    // The entry xfce4- and mate-screensaver list it by.
    std::string verdict;
    EXPECT_EQ(EndToEnd::Run({"/usr/bin/desktop-file-validate",
                             home_.File(".local/share/applications/screensavers/pluvo-screen-saver.desktop")},
                            {"PATH=/usr/bin:/bin"}, 30000, &verdict),
              0)
        << verdict;
  }

  std::string InstalledSaver() const { return home_.File(".local/bin/pluvo-screen-saver"); }

  void GiveTheHomeToTheUser() {
    if (wrap_.empty()) return;
    ASSERT_EQ(lchown(home_.path().c_str(), uid_, uid_), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), uid_, uid_), 0) << entry.path();
    }
  }

  // Blanks the screen; the host forks our saver on its own window, and its log names both.
  pid_t Activate() {
    EXPECT_EQ(RunAsUser({"/usr/bin/xscreensaver-command", "-activate"}), 0);
    std::string pid;
    std::string window;
    const bool forked = EndToEnd::WaitFor(
        [&] {
          const std::string log = daemon_->StandardError();
          pid = WordAfter(log, {"forked \"", "pluvo-screen-saver"}, " in pid ");
          window = WordAfter(log, {"forked \"", "pluvo-screen-saver"}, " on window ");
          return !pid.empty() && !window.empty();
        },
        30000, 200);
    EXPECT_TRUE(forked) << daemon_->StandardError();
    if (!forked) return -1;
    const pid_t saver = std::stoi(pid);
    EXPECT_EQ(SaverProcesses(uid_, InstalledSaver()), std::vector<pid_t>{saver});
    std::string given;
    for (const std::string& variable : ProcessWords(saver, "environ")) {
      if (variable.rfind("XSCREENSAVER_WINDOW=", 0) == 0) given = variable.substr(20);
    }
    EXPECT_EQ(WindowId(given), WindowId(window)) << "the saver was not given the host's window";
    return saver;
  }

  // Unblanks: the host ends the saver with SIGTERM, and it closes as a key press would: exit
  // status 0, nothing reported, no process left.
  void Deactivate(pid_t saver) {
    ASSERT_EQ(RunAsUser({"/usr/bin/xscreensaver-command", "-deactivate"}), 0);
    EXPECT_TRUE(EndToEnd::WaitFor([&] { return SaverProcesses(uid_, InstalledSaver()).empty(); }, 30000, 100))
        << "the saver is still running";
    const std::string child = "child pid " + std::to_string(saver) + " ";
    std::string log;
    EXPECT_TRUE(EndToEnd::WaitFor(
        [&] {
          log = daemon_->StandardError();
          return log.find(child) != std::string::npos;
        },
        10000))
        << log;
    EXPECT_EQ(WordAfter(log, {child}, "with status "), "0") << log;
    EXPECT_NE(log.find("killing pid " + std::to_string(saver)), std::string::npos) << log;
    EXPECT_EQ(log.find("Sorry"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
  }

  int32_t SavedPictureIndex() {
    Configuration::LoadConfiguration();
    return Configuration::GetOptionsStorage()->GetPictureIndex();
  }

  EndToEnd::TemporaryHome home_;
  uid_t uid_ = 0;
  std::vector<std::string> wrap_;
  Image desktop_;
  std::unique_ptr<ChildProcess> daemon_;
};

TEST_F(XScreenSaverHost, ActivateRainsOverTheDesktopInTheHostWindowAndDeactivateEndsItCleanly) {
  const pid_t saver = Activate();
  // Rain over the desktop: the host faded the screen to black before our window came, so the
  // desktop can only come from the screenshot the host keeps on its window.
  Image shot;
  const bool rained = EndToEnd::WaitFor(
      [&] {
        shot = EndToEnd::TakeScreenshot(*server_);
        const double same = EndToEnd::MatchingShare(shot, desktop_);
        return same > 0.6 && same < 0.998;
      },
      kRainTimeoutMs, 300);
  EXPECT_TRUE(rained) << "no rain on the desktop; share equal " << EndToEnd::MatchingShare(shot, desktop_);
  WritePng("xscreensaver-rain.png", shot);
  Deactivate(saver);
}

TEST_F(XScreenSaverHost, ARunUnderTheHostSavesTheConfiguration) {
  const Image a = EndToEnd::MakeImage(kWidth, kHeight, [](int x, int y) {
    return TestPictures::Rgb{uint8_t((x / 8) % 2 ? 250 : 20), uint8_t((y / 8) % 2 ? 200 : 60), 90};
  });
  EndToEnd::WriteImageAsBmp(home_.File("a.bmp"), a);
  EndToEnd::WriteImageAsBmp(home_.File("b.bmp"), desktop_);
  GiveTheHomeToTheUser();
  ASSERT_EQ(RunAsUser({EndToEnd::BinaryPath("write_configuration"), "--no-sound", "--no-lightning",
                       "--picture", home_.File("a.bmp"), "--picture", home_.File("b.bmp")}),
            0);
  ASSERT_EQ(SavedPictureIndex(), 0);
  const pid_t saver = Activate();
  EXPECT_TRUE(EndToEnd::WaitFor(
      [&] {
        const double same = EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), a);
        return same > 0.6 && same < 0.998;
      },
      kRainTimeoutMs, 300))
      << "the first picture is not shown";
  Deactivate(saver);
  EXPECT_EQ(SavedPictureIndex(), 1) << "the next start shows the next picture";
}

TEST_F(XScreenSaverHost, SettingsListsTheSaverWithItsDescriptionAndPreviewsItLive) {
  if (getuid() != 0) GTEST_SKIP() << "needs root: the description is mounted where the settings look";
  // xscreensaver-settings reads descriptions from one fixed folder; the test shows it ours in a
  // mount namespace of its own, as the package installs it there.
  const std::string descriptions = home_.File("xscreensaver-config");
  std::filesystem::create_directory(descriptions);
  std::filesystem::copy_file(PLUVO_XSCREENSAVER_DESCRIPTION, descriptions + "/pluvo-screen-saver.xml");
  std::vector<std::string> command = {"/usr/bin/unshare", "--mount", "--propagation", "private", "--",
                                      "/bin/sh", "-c",
                                      "mount --bind \"$0\" /usr/share/xscreensaver/config && exec \"$@\"",
                                      descriptions};
  for (const std::string& word : AsUser({"/usr/bin/xscreensaver-settings", "--debug"})) command.push_back(word);
  ChildProcess settings(command, home_.Environment(*server_));

  // The preview: the settings program starts the saver selected in ~/.xscreensaver with
  // "--window-id" and XSCREENSAVER_WINDOW naming a small window of its own.
  std::string log;
  std::string pid;
  std::string window;
  ASSERT_TRUE(EndToEnd::WaitFor(
      [&] {
        log = settings.StandardError();
        pid = WordAfter(log, {"(pluvo-screen-saver)"}, "forked ");
        window = WordAfter(log, {"XSCREENSAVER_WINDOW="}, "XSCREENSAVER_WINDOW=");
        return !pid.empty() && !window.empty();
      },
      30000, 200))
      << log;
  EXPECT_NE(log.find("reading /usr/share/xscreensaver/config/pluvo-screen-saver.xml"), std::string::npos) << log;
  EXPECT_EQ(log.find("WARNING: /usr/share/xscreensaver/config/pluvo-screen-saver.xml"), std::string::npos) << log;
  const pid_t saver = std::stoi(pid);
  std::vector<std::string> argv;  // the shell the settings start it through execs it first
  EXPECT_TRUE(EndToEnd::WaitFor(
      [&] {
        argv = ProcessWords(saver, "cmdline");
        return std::find(argv.begin(), argv.end(), "--window-id") != argv.end();
      },
      10000))
      << "the preview was not started with --window-id";

  // A live picture: the preview window changes while we look, and shows more than black.
  Image first;
  ASSERT_TRUE(EndToEnd::WaitFor(
      [&] {
        first = EndToEnd::TakeScreenshot(*server_, window);
        return first.width > 0;
      },
      10000));
  EXPECT_LT(first.width, kWidth / 2) << "the preview is not a small window";
  const Image black = EndToEnd::MakeImage(first.width, first.height, [](int, int) { return TestPictures::Rgb{0, 0, 0}; });
  Image later;
  EXPECT_TRUE(EndToEnd::WaitFor(
      [&] {
        later = EndToEnd::TakeScreenshot(*server_, window);
        return later.width == first.width && later.height == first.height &&
               EndToEnd::MatchingShare(later, first) < 0.998 && EndToEnd::MatchingShare(later, black, 8) < 0.5;
      },
      kRainTimeoutMs, 300))
      << "the preview stands still or stays black";

  // The window lists it by name and shows its description: read back from a screenshot.
  const Image screen = EndToEnd::TakeScreenshot(*server_);
  WritePng("xscreensaver-settings.png", screen);
  std::string text;
  EndToEnd::Run({"/bin/sh", "-c", "tesseract xscreensaver-settings.png - 1>&2"}, {"PATH=/usr/bin:/bin"}, 60000, &text);
  for (const char* expected : {"Pluvo Screen Saver", "pane of wet glass", "Written by Veltrane"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " not read in:\n" << text;
  }

  // Closing the settings ends the preview with its window.
  settings.Signal(SIGTERM);
  settings.Wait(20000);
  EXPECT_TRUE(EndToEnd::WaitFor([&] { return SaverProcesses(uid_, InstalledSaver()).empty(); }, 30000, 100))
      << "the preview outlived the settings";
}

}  // namespace
