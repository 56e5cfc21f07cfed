// Lightning in the running saver: a real X server, a real configuration in a temporary home,
// real screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>

#include "tests/support/xvfb_fixture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kTimeoutMs = 60000;  // generous: a loaded 2-core machine under ASan

// A dark desktop, so that a white bolt and its glow stand out: no channel above 130.
TestPictures::Rgb Desktop(int x, int y) {
  const bool dark = (x / 16 + y / 16) % 2;
  return {uint8_t(x * 120 / kWidth), uint8_t(y * 120 / kHeight), uint8_t(dark ? 20 : 90)};
}

struct Marks {
  int core = 0;   // white pixels: the bolt's core
  int top = kHeight;  // the core's first row
  int trace = 0;  // pixels brighter than the desktop by 25 or more in every channel
  int traceBottom = -1;  // the lowest row of such pixels
};

Marks Measure(const EndToEnd::Image& shot, const EndToEnd::Image& desktop) {
  Marks marks;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const TestPictures::Rgb p = shot.At(x, y), d = desktop.At(x, y);
      if (p.r >= 250 && p.g >= 250 && p.b >= 250) {
        ++marks.core;
        marks.top = std::min(marks.top, y);
      }
      if (p.r >= d.r + 25 && p.g >= d.g + 25 && p.b >= d.b + 25) {
        ++marks.trace;
        marks.traceBottom = std::max(marks.traceBottom, y);
      }
    }
  }
  return marks;
}

TEST(LightningEndToEnd, ABoltStrikesFromTopToBottomAndLeavesNoTrace) {
  EndToEnd::XvfbServer server(kWidth, kHeight);
  EndToEnd::TemporaryHome home;
  const EndToEnd::Image desktop = EndToEnd::MakeImage(kWidth, kHeight, Desktop);
  EndToEnd::SetRootPicture(server, desktop);
  const std::vector<std::string> environment = home.Environment(server);
  ASSERT_EQ(EndToEnd::Run({EndToEnd::BinaryPath("write_configuration"), "--no-sound",
                           "--no-gradual", "--strike-delay", "1,0", "--lightning-color",
                           "0xFFFFFF", "--density", "30"},
                          environment),
            0);
  EndToEnd::ChildProcess saver({EndToEnd::BinaryPath("pluvo-screen-saver"), "/s"}, environment);

  // A strike comes every 1.25 to 1.75 s: one shows within a few seconds. The bolt grows from
  // the top edge until some branch reaches the bottom one; that branch may be a thin side
  // branch whose core is not white, and a screenshot may catch a bolt only partly presented or
  // flickering, so wait for a screenshot that shows the whole bolt, core and glow.
  Marks bolt;
  const bool struck = EndToEnd::WaitFor(
      [&] {
        if (!saver.Running()) return true;
        bolt = Measure(EndToEnd::TakeScreenshot(server), desktop);
        return bolt.core > 1000 && bolt.traceBottom > kHeight * 3 / 4;
      },
      kTimeoutMs, 20);
  ASSERT_TRUE(saver.Running()) << saver.StandardError();
  ASSERT_TRUE(struck) << "no bolt from the top edge to the bottom quarter on the screen";
  EXPECT_LT(bolt.top, 40) << "the core starts at the top edge";
  EXPECT_GT(bolt.trace, bolt.core * 2) << "the glow surrounds the core";

  // Between strikes, and whenever the bolt flickers off, the frame holds nothing of it.
  Marks after;
  const bool cleared = EndToEnd::WaitFor(
      [&] {
        after = Measure(EndToEnd::TakeScreenshot(server), desktop);
        return after.core == 0;
      },
      kTimeoutMs, 20);
  ASSERT_TRUE(cleared) << "the bolt stayed on the screen";
  EXPECT_LT(after.trace, bolt.trace / 100) << "a trace of the bolt was left behind";

  saver.Signal(SIGTERM);
  EXPECT_EQ(saver.Wait(30000), 0) << saver.StandardError();
}

}  // namespace
