#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "lightning/lightning_controller.h"
#include "options/drop_system_options.h"
#include "options/lightning_options.h"
#include "platform/random.h"
#include "rain/drop_parameters.h"
#include "rain/drop_system.h"
#include "saver/frame_loop_wait.h"

// The saver's frame loop on one simulated clock: rain at speed 10 (a step every 100 ms) and a
// flickering bolt. Between frames that drew nothing the loop sleeps as long as FrameLoopWait
// allows; the bolt must still be shown and hidden when the controller says, not on the next step.
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

struct SimulatedTime {
  uint32_t now = 50000;
};

// The water is not needed: only whether a step reported changes.
class CountingWater final : public IDrawer {
 public:
  int AddDirtyRect(int32_t, int32_t, int32_t, int32_t) override { return ++rects; }
  uint8_t HeightAt(int32_t, int32_t) override { return 0; }
  int32_t PlaceTemplate(int32_t x, int32_t y, int32_t r, int32_t, int32_t, int32_t* left,
                        int32_t* top, int32_t* right, int32_t* bottom) override {
    *left = x - r, *top = y - r, *right = x + r, *bottom = y + r;
    return 0;
  }
  int32_t BlendTemplate(int32_t x, int32_t y, int32_t r, int32_t s, int32_t set, int32_t* left,
                        int32_t* top, int32_t* right, int32_t* bottom) override {
    return PlaceTemplate(x, y, r, s, set, left, top, right, bottom);
  }
  int rects = 0;
};

class RainOptions final : public IDropSystemOptions {
 public:
  int32_t GetDensity() override { return 30; }
  int32_t GetWindX() override { return 0; }
  int32_t GetWindY() override { return 0; }
  int32_t GetMinDropRadius() override { return 4; }
  int32_t GetDropRadiusSpread() override { return 2; }
  bool IsDensityGradual() override { return false; }
  int32_t GetSpeed() override { return 10; }
};

class StrikeOptions final : public ILightningOptions {
 public:
  bool IsLightningEnabled() override { return true; }
  int32_t GetLightningColor() override { return 0x00FFFFFF; }
  int32_t UseRandomColor() override { return 0; }
  int32_t GetMinStrikeDelay() override { return 1; }
  int32_t GetStrikeDelaySpread() override { return 3; }
};

class SimulatedRain final : public DropSystem {
 public:
  SimulatedRain(IDrawer& water, SimulatedTime& clock)
      : DropSystem(kWidth, kHeight, water, clock.now), clock_(clock) {}
  uint32_t Clock() override { return clock_.now; }

 private:
  SimulatedTime& clock_;
};

// Scripted draws, the last one repeating: pauses of 1.75 s and 2.5 s, flicker intervals of
// 0..74 ms, none of them on the rain's 100 ms grid.
class SimulatedController final : public LightningController {
 public:
  SimulatedController(IDropSystem& rain, ILightningOptions& options, SimulatedTime& clock)
      : LightningController({0, kHeight, kWidth, 0}, &rain, &options), clock_(clock) {}

 protected:
  uint32_t GetTime() override { return clock_.now; }
  float Random() override {
    const float value = script_.front();
    if (script_.size() > 1) script_.pop_front();
    return value;
  }

 private:
  SimulatedTime& clock_;
  std::deque<float> script_ = {0.25f, 1.0f, 0.3f, 0.9f, 0.05f, 0.6f, 0.0f, 0.45f, 0.77f, 0.5f};
};

struct Change {
  uint32_t at;
  bool visible;
};

class FrameLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    DropParameters table;
    table.ReferenceRadius = 8;
    table.MergeDivisor = 3;
    table.TrackSpeed = 1024;
    table.StickRadius = 5;
    table.GrowthRate = 2;
    SupplyDropParameters(table);
    SetUpDropParameters(kGrowthCap);
    Random::Seed(3);
  }

  // Visibility changes as the frames show them, up to `until` ms after the start. `paced`: sleep
  // between frames as the saver does; otherwise a frame every millisecond (the controller's own
  // times). `frames` counts the frames drawn.
  std::vector<Change> Run(uint32_t until, bool paced, int* frames = nullptr) {
    SimulatedTime clock;
    const uint32_t start = clock.now;
    CountingWater water;
    SimulatedRain rain(water, clock);
    RainOptions rainOptions;
    rain.ApplyOptions(rainOptions);
    StrikeOptions strikeOptions;
    SimulatedController controller(rain, strikeOptions, clock);
    const uint32_t period = 1000 / 10;

    std::vector<Change> changes;
    bool shown = false;
    uint32_t lastDrawnTick = start;
    int count = 0;
    while (clock.now - start <= until) {
      const int rectsBefore = water.rects;
      rain.Update();
      const bool drew = water.rects != rectsBefore;
      if (drew) lastDrawnTick = clock.now;
      controller.Update();
      ++count;
      if (controller.GetLightning()->IsVisible() != shown) {
        shown = !shown;
        changes.push_back({clock.now - start, shown});
      }
      uint32_t wait = 1;
      if (paced && !drew) {
        wait = FrameLoopWait(clock.now, lastDrawnTick, period,
                             {std::nullopt, controller.NextChangeTime()});
      }
      clock.now += wait > 0 ? wait : 1;  // a frame takes time of its own
    }
    if (frames) *frames = count;
    return changes;
  }
};

TEST_F(FrameLoopTest, AtSpeedTenTheBoltIsShownAndHiddenAtTheControllersTimes) {
  constexpr uint32_t kSpan = 8000;
  const std::vector<Change> expected = Run(kSpan, false);
  int frames = 0;
  const std::vector<Change> seen = Run(kSpan, true, &frames);
  ASSERT_GE(expected.size(), 10u);  // at least two strikes, each with some flicker
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "change " << i << " at " << expected[i].at << " ms");
    EXPECT_EQ(seen[i].visible, expected[i].visible);
    EXPECT_NEAR(static_cast<double>(seen[i].at), static_cast<double>(expected[i].at), 2.0);
  }
  // And it still sleeps: far fewer frames than one per millisecond.
  EXPECT_LT(frames, static_cast<int>(kSpan / 10));
}

TEST(FrameLoopWait, SleepsUntilTheEarliestDueThingButNeverLongerThanAStep) {
  struct Case {
    uint32_t now, lastDrawn;
    std::optional<uint32_t> restart, lightning;
    uint32_t wait;
  };
  constexpr uint32_t kNearWrap = 0xFFFFFFF0u;
  const Case cases[] = {
      {1000, 1000, {}, {}, 100},          // a step just drew: the next is a period away
      {1060, 1000, {}, {}, 40},
      {1130, 1000, {}, {}, 25},           // due but nothing drew: look again in a quarter period
      {1060, 1000, {}, 1071u, 11},        // the bolt changes before the step
      {1060, 1000, {}, 1060u, 0},
      {1060, 1000, {}, 1050u, 0},         // overdue
      {1060, 1000, {}, 5000u, 40},
      {1060, 1000, 1065u, 1071u, 5},      // the restart first
      {kNearWrap, kNearWrap, {}, kNearWrap + 30, 30},  // across the wrap of the tick counter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "now " << c.now);
    EXPECT_EQ(FrameLoopWait(c.now, c.lastDrawn, 100, {c.restart, c.lightning}), c.wait);
  }
}

}  // namespace
