/*
 * Tests the lightning controller's timing, colour, thunder and bolt creation against fakes with
 * virtual time. TestController replaces the clock, the random source and, when asked, the bolt
 * shape, and Rig wires it to a fake view and a fake sound manager. The tests advance the clock by
 * hand, call Update once per frame and read the results from the fakes. A strike is recognised by
 * a new thunder pan, and the controller hands each new bolt to the view. Between strikes the pause
 * is the minimum delay plus random times spread, in seconds; while it strikes, the bolt flickers
 * for a time also set by random.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include "lightning/lightning_controller.h"
#include "lightning/lightning_generator.h"
#include "options/lightning_options.h"
#include "platform/random.h"
#include "rain/drop_system.h"
#include "sound/lightning_sound_manager_interface.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Lightning is always on; the other settings are public fields that each test sets before the
// first frame.
class FakeOptions : public ILightningOptions {
 public:
  bool IsLightningEnabled() override { return true; }
  int32_t GetLightningColor() override { return color; }
  int32_t UseRandomColor() override { return random_color; }
  int32_t GetMinStrikeDelay() override { return min_delay; }
  int32_t GetStrikeDelaySpread() override { return spread; }

  int32_t color = 0x00FFFFFF;
  int32_t random_color = 0;
  int32_t min_delay = 1;
  int32_t spread = 0;
};

// Full density is 30. A test lowers current to hold strikes back until the rain is thick enough.
class FakeRain : public IDropSystem {
 public:
  Drop* FindDropAt(int32_t, int32_t, int32_t) override { return nullptr; }
  float CurrentDensity() override { return current; }
  float Density() override { return 30.0f; }
  float current = 30.0f;
};

// Records the bolt it was given and counts the hand-overs, one per new bolt.
class FakeView : public ILightningView {
 public:
  void SetLightning(ILightning* bolt) override {
    this->bolt = bolt;
    ++handed;
  }
  ILightning* GetLightning() const override { return bolt; }
  void Draw() override {}
  void RestoreBackground() override {}
  ILightning* bolt = nullptr;
  int handed = 0;
};

// Each thunder call appends its pan, so the size of pans counts the strikes.
class FakeThunder : public ILightningSoundManager {
 public:
  void PlayThunder(float pan) override { pans.push_back(pan); }
  std::vector<float> pans;
};

// Virtual time, scripted Random values (the last one repeats), and optionally a fixed bolt origin.
class TestController : public LightningController {
 public:
  TestController(IDropSystem* rain, ILightningOptions* options)
      : LightningController({0, kHeight, kWidth, 0}, rain, options) {}

  // Starts well above zero, so RunUntilStrike can use 0 to mean that no strike happened.
  uint32_t now = 100000;
  std::deque<float> randoms = {0.0f};
  float origin_x = -1.0f;  // < 0: grow real bolts

  bool Visible() { return GetLightning()->IsVisible(); }

 protected:
  uint32_t GetTime() override { return now; }
  // Hands out the scripted values in order and keeps the last one forever. For example, {0, 1,
  // 0.5} yields 0, then 1, then 0.5 for every later draw.
  float Random() override {
    const float value = randoms.front();
    if (randoms.size() > 1) randoms.pop_front();
    return value;
  }
  // With origin_x set, each bolt is one vertical segment from (origin_x, 0) to (origin_x, 480), so
  // its origin and thunder pan are known in advance.
  std::unique_ptr<Lightning> CreateLightning() override {
    if (origin_x < 0.0f) return LightningController::CreateLightning();
    LightningBranches branches;
    branches.push_back(std::make_unique<LightningBranch>());
    branches[0]->push_back(
        std::make_unique<LightningSegment>(LightningPoint{origin_x, 0}, LightningPoint{origin_x, 480}, 6));
    return std::make_unique<Lightning>(std::move(branches), 0x00FFFFFF);
  }
};

struct Rig {
  FakeOptions options;
  FakeRain rain;
  FakeView view;
  FakeThunder thunder;
  TestController controller{&rain, &options};

  // Seeds the shared random generator, so bolts grown for real are the same on every run.
  Rig() {
    Random::Seed(7);
    controller.SetView(&view);
    controller.SetSoundManager(&thunder);
  }
  // Runs frames every `step` ms until `until` (inclusive); returns the time of the first strike.
  uint32_t RunUntilStrike(uint32_t until, uint32_t step = 1) {
    // Counts claps from the current total, so a later call finds the next strike rather than an
    // earlier one.
    const size_t claps = thunder.pans.size();
    for (; controller.now <= until; controller.now += step) {
      controller.Update();
      if (thunder.pans.size() > claps) return controller.now;
    }
    return 0;
  }
};

TEST(LightningController, SetViewHandsOverABoltThatIsNotShown) {
  Rig rig;
  ASSERT_NE(rig.view.bolt, nullptr);
  EXPECT_EQ(rig.view.bolt, rig.controller.GetLightning());
  EXPECT_FALSE(rig.view.bolt->IsVisible());
}

// With minimum 1 s and spread 0, the first strike comes 1000 ms after the first frame.
TEST(LightningController, OneSecondMinimumWithoutSpreadWaitsExactly1000MsFromTheLastStrike) {
  Rig rig;
  const int handed_at_set_up = rig.view.handed;
  const uint32_t start = rig.controller.now;
  EXPECT_EQ(rig.RunUntilStrike(start + 5000), start + 1000);
  // Random 0: the strike lasts 250 ms, and the next pause counts from its end.
  EXPECT_EQ(rig.RunUntilStrike(start + 10000), start + 1000 + 250 + 1000);
  EXPECT_EQ(rig.view.handed, handed_at_set_up + 2);  // one new bolt per strike
}

TEST(LightningController, PauseFollowsMinimumPlusRandomTimesSpreadEvenWhenNegative) {
  struct Case {
    int32_t min_delay, spread;
    float random;
    uint32_t pause;
  };
  const Case cases[] = {
      {5, 8, 0.0f, 5000}, {5, 8, 1.0f, 13000}, {5, 8, 0.5f, 9000},
      {10, -5, 0.0f, 10000}, {10, -5, 1.0f, 5000}, {10, -5, 0.25f, 8750},
  };
  // Pause = minimum + random × spread, in seconds. For example, 5 + 0.5 × 8 = 9 s gives 9000 ms,
  // and 10 + 0.25 × (−5) = 8.75 s gives 8750 ms.
  for (const Case& c : cases) {
    Rig rig;
    rig.options.min_delay = c.min_delay;
    rig.options.spread = c.spread;
    rig.controller.randoms = {c.random};
    const uint32_t start = rig.controller.now;
    EXPECT_EQ(rig.RunUntilStrike(start + 20000) - start, c.pause)
        << c.min_delay << " " << c.spread << " " << c.random;
  }
}

// Delays from a damaged configuration: a pause longer than the tick arithmetic can take waits
// as long as it can (2^31 - 1 ms), one below zero strikes at once.
TEST(LightningController, ExtremeStoredDelaysWaitAsLongAsTheTicksAllowOrNotAtAll) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr uint32_t kHour = 3600000;
  struct Case {
    int32_t min_delay, spread;
    float random;
    bool waits_longest;
  };
  // 2147484 s × 1000 = 2147484000 ms, just above 2^31 − 1 = 2147483647, so even that case waits
  // the longest.
  const Case cases[] = {
      {kMax, 0, 0.0f, true},      {1, kMax, 1.0f, true},       {kMax, kMax, 0.5f, true},
      {kMax, kMin, 0.25f, true},  {kMin, 0, 0.0f, false},      {1, kMin, 1.0f, false},
      {kMin, kMin, 0.5f, false},  {kMin, kMax, 0.25f, false},  {2147484, 0, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min_delay << " + " << c.random << " * " << c.spread);
    Rig rig;
    rig.options.min_delay = c.min_delay;
    rig.options.spread = c.spread;
    rig.controller.randoms = {c.random};
    const uint32_t start = rig.controller.now;
    // Frames come an hour apart, so only bounds are checked: at least 2^31 − 1 ms and less than an
    // hour more. The end value still fits in uint32_t.
    const uint32_t struck = rig.RunUntilStrike(start + static_cast<uint32_t>(kMax) + kHour, kHour);
    ASSERT_NE(struck, 0u);
    if (c.waits_longest) {
      EXPECT_GE(struck - start, static_cast<uint32_t>(kMax));
      EXPECT_LT(struck - start, static_cast<uint32_t>(kMax) + kHour);
    } else {
      EXPECT_EQ(struck, start);
    }
  }
}

TEST(LightningController, NothingStrikesBeforeFullDensityThenTheStrikeComesInThatFrame) {
  Rig rig;
  // At 12 and then at 29.999998 nothing strikes, since the current density stays below the full
  // 30.
  rig.rain.current = 12.0f;
  const uint32_t start = rig.controller.now;
  EXPECT_EQ(rig.RunUntilStrike(start + 3000, 10), 0u);
  rig.rain.current = 29.999998f;
  EXPECT_EQ(rig.RunUntilStrike(start + 3100, 10), 0u);
  rig.rain.current = 30.0f;
  const uint32_t now = rig.controller.now;
  // Once the density reaches 30 after the pause has ended, the same Update strikes, shows the bolt
  // and plays thunder without the clock moving.
  rig.controller.Update();
  EXPECT_EQ(rig.thunder.pans.size(), 1u);
  EXPECT_TRUE(rig.controller.Visible());
  EXPECT_EQ(rig.controller.now, now);
}

TEST(LightningController, NextChangeIsThePauseEndThenTheFlickerAndNoneWhileTheRainThickens) {
  Rig rig;
  EXPECT_EQ(rig.controller.NextChangeTime(), std::nullopt);  // nothing timed before a frame
  rig.controller.randoms = {0.0f, 1.0f, 0.5f};  // pause 1 s; shown 750 ms; toggles after 37 ms
  const uint32_t start = rig.controller.now;
  rig.controller.Update();
  EXPECT_EQ(rig.controller.NextChangeTime(), start + 1000);
  rig.rain.current = 12.0f;
  rig.controller.now = start + 1000;
  rig.controller.Update();
  EXPECT_EQ(rig.controller.NextChangeTime(), std::nullopt);  // checked on every frame instead
  rig.rain.current = 30.0f;
  rig.controller.Update();
  ASSERT_TRUE(rig.controller.Visible());
  EXPECT_EQ(rig.controller.NextChangeTime(), start + 1000 + 37);
  rig.controller.now = start + 1000 + 740;
  rig.controller.Update();
  EXPECT_EQ(rig.controller.NextChangeTime(), start + 1000 + 750);  // the end comes first
}

TEST(LightningController, RandomOneShowsFor750MsAndTogglesEvery75Ms) {
  Rig rig;
  rig.controller.randoms = {1.0f};
  rig.options.min_delay = 1;
  rig.options.spread = 0;
  const uint32_t strike = rig.RunUntilStrike(rig.controller.now + 2000);
  ASSERT_NE(strike, 0u);
  ILightning* bolt = rig.controller.GetLightning();
  EXPECT_EQ(rig.view.bolt, bolt);
  // Visible from the strike; each 75 ms the visibility flips, drawn anew (always 75 here).
  std::vector<uint32_t> toggles;
  bool visible = true;
  // With random 1 the bolt flips every 75 ms. Nine flips from visible leave it hidden before the
  // 750 ms end.
  for (uint32_t t = strike; t < strike + 750; ++t) {
    rig.controller.now = t;
    rig.controller.Update();
    if (bolt->IsVisible() != visible) {
      toggles.push_back(t - strike);
      visible = bolt->IsVisible();
    }
  }
  EXPECT_EQ(toggles, (std::vector<uint32_t>{75, 150, 225, 300, 375, 450, 525, 600, 675}));
  EXPECT_FALSE(bolt->IsVisible());
  rig.controller.now = strike + 750;
  rig.controller.Update();
  EXPECT_FALSE(bolt->IsVisible());
  // The ended strike leaves its bolt in place, hidden, until the next one.
  EXPECT_EQ(rig.controller.GetLightning(), bolt);
}

TEST(LightningController, RandomZeroShowsFor250MsAndTogglesEveryFrame) {
  Rig rig;
  rig.controller.randoms = {0.0f};
  const uint32_t strike = rig.RunUntilStrike(rig.controller.now + 2000);
  ASSERT_NE(strike, 0u);
  EXPECT_TRUE(rig.controller.Visible());
  int toggles = 0;
  bool visible = true;
  // With random 0, frames 10 ms apart from the strike up to 240 ms give 25 updates, and each one
  // flips the bolt.
  for (uint32_t t = strike; t < strike + 250; t += 10) {
    rig.controller.now = t;
    rig.controller.Update();
    toggles += rig.controller.Visible() != visible;
    visible = rig.controller.Visible();
  }
  EXPECT_EQ(toggles, 25);
  rig.controller.now = strike + 250;
  rig.controller.Update();
  EXPECT_FALSE(rig.controller.Visible());
}

TEST(LightningController, StrikesRunWithoutViewOrSoundManager) {
  FakeOptions options;
  FakeRain rain;
  TestController controller(&rain, &options);
  controller.randoms = {1.0f};
  const uint32_t start = controller.now;
  int strikes = 0;
  bool visible = false;
  // Without view or sound manager, only the controller's own bolt shows the strikes; this loop
  // counts each change from hidden to visible.
  for (; controller.now < start + 10000; controller.now += 5) {
    controller.Update();
    if (controller.Visible() && !visible) ++strikes;
    visible = controller.Visible();
  }
  // Pause 1 s, strike 750 ms: every 1750 ms, each with nine hidden gaps inside.
  EXPECT_EQ(controller.GetLightning()->GetBranches().empty(), false);
  // Each strike turns visible five times (0, 150, 300, 450, 600 ms), and five strikes fit into 10
  // s with a 1750 ms cycle, so there are at least 25.
  EXPECT_GE(strikes, 5 * 5);
}

TEST(LightningController, ThunderIsPannedByTheBoltOrigin) {
  // Pan = 2x / width − 1: x 0 gives −1, x 320 gives 0, and x 639 gives 0.996875, which stays below
  // 1.
  for (const auto& [x, pan] : {std::pair{0.0f, -1.0f}, std::pair{320.0f, 0.0f},
                               std::pair{639.0f, 2.0f * 639 / 640 - 1}}) {
    Rig rig;
    rig.controller.origin_x = x;
    ASSERT_NE(rig.RunUntilStrike(rig.controller.now + 2000), 0u);
    ASSERT_EQ(rig.thunder.pans.size(), 1u);
    EXPECT_FLOAT_EQ(rig.thunder.pans[0], pan) << x;
    EXPECT_LT(rig.thunder.pans[0], 1.0f);
  }
}

TEST(LightningController, ThunderStartsWithTheFirstVisibleFrameOfEachStrike) {
  Rig rig;
  rig.controller.randoms = {0.5f};
  const uint32_t start = rig.controller.now;
  // Every 7 ms frame is checked: thunder sounds exactly when a new bolt arrives, and that bolt is
  // visible when the frame before showed none.
  for (; rig.controller.now < start + 20000; rig.controller.now += 7) {
    const size_t claps = rig.thunder.pans.size();
    const bool was_visible = rig.controller.Visible();
    const ILightning* bolt = rig.controller.GetLightning();
    rig.controller.Update();
    const bool new_strike = rig.controller.GetLightning() != bolt;
    EXPECT_EQ(rig.thunder.pans.size() - claps, new_strike ? 1u : 0u);
    if (new_strike) {
      EXPECT_FALSE(was_visible);
      EXPECT_TRUE(rig.controller.Visible());
    }
  }
  EXPECT_GE(rig.thunder.pans.size(), 5u);
}

TEST(LightningController, RandomColoursAreTheSixHuesAtHalfSaturation) {
  struct Case {
    float hue;
    int32_t color;
  };
  const Case cases[] = {{0, 0x7F7FFF},   {301, 0xFC7FFF}, {188, 0xFFED7F},
                        {174, 0xF2FF7F}, {99, 0x7FFFAC},  {61, 0x7FFFFC},
                        {360, 0x7F7FFF}};
  // Hue 360 gives the same colour as hue 0, and zero saturation gives one grey for any hue.
  for (const Case& c : cases)
    EXPECT_EQ(LightningColorFromHsv(c.hue, 0.5f, 1.0f), c.color) << c.hue;
  EXPECT_EQ(LightningColorFromHsv(200, 0.0f, 0.5f), 0x7F7F7F);
}

// CreateLightning draws the start x, then the colour, then hands over to the generator.
class GrowingController : public LightningController {
 public:
  using LightningController::CreateLightning;
  using LightningController::LightningController;
};

// The expected bolt comes from replaying the controller's draws on the same seed. The first draw
// modulo the width gives the start x; with random colour on, a second draw picks (draw % 24) / 4,
// one of six hues. For example, a draw of 17 gives 17 / 4 = 4, the fifth colour.
TEST(LightningController, CreateLightningDrawsStartThenColourThenTheGenerator) {
  const int32_t hue_colors[6] = {0x7F7FFF, 0xFC7FFF, 0xFFED7F, 0xF2FF7F, 0x7FFFAC, 0x7FFFFC};
  for (const int32_t random_color : {0, 1}) {
    for (uint32_t seed : {3u, 99u, 123456u}) {
      FakeOptions options;
      options.random_color = random_color;
      options.color = 0x00123456;
      FakeRain rain;
      GrowingController controller({0, kHeight, kWidth, 0}, &rain, &options);

      Random::Seed(seed);
      const int x_draw = Random::Next();
      const int32_t color = random_color ? hue_colors[(Random::Next() % 24) / 4] : 0x00123456;
      const auto expected =
          LightningGenerator(LightningGeneratorParameters{}
                                 .SetDefaults()
                                 .SetStart(static_cast<float>(x_draw % kWidth), 0)
                                 .SetYLimit(kHeight)
                                 .SetColor(color))
              .Generate();
      // Equal generator states afterwards prove that CreateLightning made the same number of
      // draws, in the same order.
      const uint32_t after = Random::State();

      Random::Seed(seed);
      const auto bolt = controller.CreateLightning();
      EXPECT_EQ(Random::State(), after);
      EXPECT_EQ(bolt->GetColor(), color);
      EXPECT_EQ(bolt->GetOrigin(), expected->GetOrigin());
      ASSERT_EQ(bolt->GetBranches().size(), expected->GetBranches().size());
      EXPECT_EQ(bolt->GetBranches()[0]->back()->GetEnd(),
                expected->GetBranches()[0]->back()->GetEnd());
      float lowest = 0.0f;
      for (const auto& branch : bolt->GetBranches())
        for (const auto& segment : *branch) lowest = std::max(lowest, segment->GetEnd().y);
      // At least one segment of the grown bolt reaches the bottom edge, kHeight.
      EXPECT_GE(lowest, static_cast<float>(kHeight));
    }
  }
}

}  // namespace
