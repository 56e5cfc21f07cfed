// The installer started where no display answers: it says so on standard error at once, instead
// of Qt ending the process.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/xvfb_fixture.h"

namespace {

TEST(InstallerWithoutADisplay, EndsAtOnceSayingSo) {
  const std::string expected =
      "Sorry: The installation needs a graphical display.\nPlatform: ";
  for (const std::string display : {"", ":64999"}) {  // unset; no such server
    EndToEnd::TemporaryHome home;
    std::vector<std::string> environment = {"HOME=" + home.File(""), "XDG_CACHE_HOME=" + home.File(".cache"),
                                            "XDG_CONFIG_HOME=" + home.File(".config"),
                                            "XDG_DATA_HOME=" + home.File(".local/share"), "PATH=/usr/bin:/bin"};
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    std::string standardError;
    const auto start = std::chrono::steady_clock::now();
    const int code = EndToEnd::Run({EndToEnd::BinaryPath("pluvo")}, environment, 10000, &standardError);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(code, 0) << display;
    EXPECT_LT(seconds, 2.0) << display;
    EXPECT_EQ(standardError.rfind(expected, 0), 0u) << display << ": " << standardError;
  }
}

}  // namespace
