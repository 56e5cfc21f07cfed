// How the saver ends when it cannot go on, as a user meets it: a real fault in the frame loop
// under a real X server, and no display at all.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/xvfb_fixture.h"
#include "tests/support/xvfb_suite.h"

namespace {

using EndToEnd::ChildProcess;
using EndToEnd::Image;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr char kTitle[] = "Pluvo Screen Saver 2.0.6";
constexpr char kNoDisplayText[] =
    "Sorry: This program requires DirectX 5 or later installed.\n"
    "You can download the latest version of DirectX from https://www.libsdl.org/.\n";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

TestPictures::Rgb Checks(int x, int y) {
  return {uint8_t((x / 20 + y / 20) % 2 ? 230 : 30), uint8_t(x * 255 / kWidth), uint8_t(y * 255 / kHeight)};
}

class SaverErrorEndToEnd : public EndToEnd::XvfbSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    ASSERT_NE(server_, nullptr) << "the X server did not start";
    ASSERT_EQ(EndToEnd::Run({EndToEnd::BinaryPath("write_configuration"), "--no-lightning", "--no-sound",
                             "--density", "50"},
                            Environment()),
              0);
  }
  std::vector<std::string> Environment(const std::vector<std::string>& changes = {}) const {
    return EndToEnd::WithChanges(home_.Environment(*server_), changes);
  }
  EndToEnd::TemporaryHome home_;
};

TEST_F(SaverErrorEndToEnd, AFaultInTheFrameLoopGivesTheDesktopBackReportsItAndExitsWithOne) {
  const Image desktop = EndToEnd::MakeImage(kWidth, kHeight, Checks);
  EndToEnd::SetRootPicture(*server_, desktop);
  ChildProcess saver({EndToEnd::BinaryPath("pluvo-screen-saver"), "/s"},
                     Environment({"LD_PRELOAD=" + EndToEnd::BinaryPath("libfault_shim.so"),
                                  "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
                                  "PLUVO_FAULT_AFTER_PRESENTS=20"}));
  ASSERT_EQ(saver.Wait(120000), 1) << saver.StandardError();

  const std::string report = ReadFile(home_.File(".cache/pluvo/last-error.txt"));
  const std::string expected = "\n\nException ACCESS_VIOLATION (0xC0000005) at address ";
  EXPECT_NE(report.find(expected), std::string::npos) << report;
  EXPECT_EQ(report.rfind("PR: Pluvo Screen Saver 2.0.6\nDX: 0.0\n", 0), 0u) << report;
  EXPECT_NE(saver.StandardError().find(report), std::string::npos) << saver.StandardError();

  // The report dialog comes up in a process of its own; OK closes it.
  std::string dialog;
  ASSERT_TRUE(EndToEnd::WaitFor([&] { return !(dialog = EndToEnd::FindWindowNamed(*server_, kTitle)).empty(); },
                                60000, 200));
  const Image shot = EndToEnd::TakeScreenshot(*server_, dialog);
  EXPECT_GT(shot.width, 300);
  EXPECT_GT(shot.height, 250);
  EXPECT_TRUE(EndToEnd::AnswerWindowNamed(*server_, kTitle, 30000));

  // Nothing of the saver covers the desktop any more.
  EXPECT_GT(EndToEnd::MatchingShare(EndToEnd::TakeScreenshot(*server_), desktop), 0.999);
}

TEST_F(SaverErrorEndToEnd, WithoutADisplayItEndsAtOnceSayingSo) {
  // The settings and the uninstall confirmation need a display as much as the saver does; Qt
  // would abort the process without one.
  for (const char* mode : {"/s", "/c", "/uninstall"}) {
    for (const std::string change : {"DISPLAY", "DISPLAY=:64999"}) {  // unset; no such server
      const std::string what = std::string(mode) + " with " + change;
      std::string standardError;
      const auto start = std::chrono::steady_clock::now();
      const int code = EndToEnd::Run({EndToEnd::BinaryPath("pluvo-screen-saver"), mode},
                                     Environment({change, "QT_QPA_PLATFORM"}), 10000, &standardError);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_EQ(code, 0) << what;
      EXPECT_LT(seconds, 2.0) << what;
      EXPECT_NE(standardError.find(kNoDisplayText + std::string("Platform: ")), std::string::npos)
          << what << ": " << standardError;
    }
  }
}

TEST_F(SaverErrorEndToEnd, TheRemovalCopyWithoutADisplayStillEnds) {
  // Nothing installed here, so it removes nothing; it must still end normally and say so.
  std::string standardError;
  const int code = EndToEnd::Run({EndToEnd::BinaryPath("pluvo-screen-saver"), "/no-tests", "/kill",
                                  home_.File("bin/pluvo-screen-saver")},
                                 Environment({"DISPLAY", "QT_QPA_PLATFORM"}), 20000, &standardError);
  EXPECT_EQ(code, 0) << standardError;
}

}  // namespace
