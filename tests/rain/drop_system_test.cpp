// The drop system on a clock the test sets: spawning, the density ramp, step timing, ended
// drops, removal, and FindDropAt against a full scan.
#include "rain/drop_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "platform/random.h"
#include "tests/rain/drop_test_support.h"

namespace {

// Each test starts with Random seeded at 77 and the QuietParameters table installed, so spawns and
// chance events repeat from run to run.
class DropSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::Seed(77);
    UseParameters(QuietParameters());
  }
};

// Runs frames every `frameMs` until `untilMs`, returning how many steps each frame ran.
std::vector<int> RunFrames(ClockedDropSystem& system, StepCounter& counter, uint32_t frameMs, uint32_t untilMs) {
  std::vector<int> perFrame;
  // A frame runs only if it ends at or before untilMs. From a clock of 0, with 10 ms frames and
  // untilMs 4000, that gives 400 frames, the last at 4000.
  while (system.now + frameMs <= untilMs) {
    system.now += frameMs;
    const int before = counter.steps;
    system.Update();
    perFrame.push_back(counter.steps - before);
  }
  return perFrame;
}

TEST_F(DropSystemTest, DensityZeroSpawnsNothingAndListenersHearEveryStepInOrder) {
  RecordingDrawer drawer(200, 150);
  ClockedDropSystem system(200, 150, drawer);
  TestOptions options;
  options.density = 0;
  options.speed = 50;
  system.ApplyOptions(options);

  std::string heard;
  struct Named final : DropSystemListener {
    Named(std::string& log, char name) : log(log), name(name) {}
    void Update(IDropSystem&) override { log += name; }
    std::string& log;
    char name;
  } first(heard, 'a'), second(heard, 'b');
  system.AttachListener(first);
  system.AttachListener(second);
  StepCounter counter;
  system.AttachListener(counter);

  // Twelve thousand 5 ms frames. At speed 50 a step falls every 20 ms, which gives about 3000
  // steps, less the wait before the first.
  RunFrames(system, counter, 5, 60'000);
  EXPECT_EQ(system.DropCount(), 0u);
  EXPECT_GT(counter.steps, 2900);
  // Listeners hear each step once, in the order they were attached, so the log holds two letters
  // for every counted step.
  EXPECT_EQ(heard.substr(0, 6), "ababab");
  EXPECT_EQ(heard.size(), 2u * counter.steps);
}

TEST_F(DropSystemTest, GradualDensityRisesOnePercentPerSecondToTwenty) {
  RecordingDrawer drawer(200, 150);
  ClockedDropSystem system(200, 150, drawer, 5000);
  TestOptions options;
  options.density = 20;
  options.gradual = true;
  system.ApplyOptions(options);
  EXPECT_EQ(system.Density(), 20.0f);

  StepCounter counter;
  system.AttachListener(counter);
  // From 5000 to 5999 is 99 frames. The ramp reads 0 for the whole first second, so no drop is
  // made.
  RunFrames(system, counter, 10, 5999);
  EXPECT_GT(counter.steps, 20);
  EXPECT_EQ(system.DropCount(), 0u) << "no drop in the first second";

  // Offsets are from the start time given to the constructor. The ramp is whole seconds elapsed,
  // capped at the set density: 5500 ms gives 5, and 600000 gives 20.
  const struct {
    uint32_t sinceStart;
    float density;
  } ramp[] = {{0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {5500, 5}, {19999, 19}, {20000, 20}, {600000, 20}};
  for (const auto& point : ramp) {
    system.now = 5000 + point.sinceStart;
    EXPECT_EQ(system.CurrentDensity(), point.density) << point.sinceStart << " ms";
  }

  // Rewinds to the start and runs 30 s, long enough for the ramp to reach 20 and for drops to
  // appear.
  system.now = 5000;
  RunFrames(system, counter, 10, 5000 + 30'000);
  EXPECT_GT(system.DropCount(), 0u);

  // With gradual off, the full density applies from the start time itself.
  options.gradual = false;
  system.ApplyOptions(options);
  system.now = 5000;
  EXPECT_EQ(system.CurrentDensity(), 20.0f);
}

TEST_F(DropSystemTest, AtSpeedFiftyFramesEveryTenMsStepEverySecondFrameAndSlowFramesStepOnce) {
  for (const uint32_t frameMs : {10u, 100u}) {
    SCOPED_TRACE(testing::Message() << "frames every " << frameMs << " ms");
    RecordingDrawer drawer(200, 150);
    ClockedDropSystem system(200, 150, drawer);
    TestOptions options;
    options.density = 30;
    options.speed = 50;
    system.ApplyOptions(options);
    StepCounter counter;
    system.AttachListener(counter);

    const std::vector<int> perFrame = RunFrames(system, counter, frameMs, 4000);
    // The first step waits for the period set at creation (1000 / 30 ms).
    const size_t first = std::find(perFrame.begin(), perFrame.end(), 1) - perFrame.begin();
    ASSERT_LT(first, perFrame.size());
    // This is ceil(33 / frameMs) - 1. With 10 ms frames it is index 3, the clock at 40 ms, the
    // first multiple of 10 past 33; with 100 ms frames it is index 0.
    EXPECT_EQ(first, (33 + frameMs - 1) / frameMs - 1);
    for (size_t i = first; i < perFrame.size(); ++i) {
      // A 100 ms frame spans five 20 ms periods yet runs only one step, so missed steps are never
      // made up.
      ASSERT_LE(perFrame[i], 1) << "frame " << i;
      if (frameMs == 10) {
        ASSERT_EQ(perFrame[i], (i - first) % 2 == 0 ? 1 : 0) << "frame " << i;
      }
      if (frameMs == 100) {
        ASSERT_EQ(perFrame[i], 1) << "frame " << i;
      }
    }
  }
}

TEST_F(DropSystemTest, StepsKeepComingWhenTheTickCounterWraps) {
  RecordingDrawer drawer(100, 100);
  // The clock starts 256 ms below the point where uint32_t wraps to zero, so it wraps during the
  // 13th 20 ms frame.
  ClockedDropSystem system(100, 100, drawer, 0xFFFFFF00u);
  TestOptions options;
  options.speed = 50;
  system.ApplyOptions(options);
  StepCounter counter;
  system.AttachListener(counter);
  for (int frame = 0; frame < 100; ++frame) {
    system.now += 20;
    system.Update();
  }
  // 100 frames at one step per 20 ms frame, with room for the first wait; the count must keep
  // rising after the clock wraps.
  EXPECT_GE(counter.steps, 98);
}

TEST_F(DropSystemTest, WindDecidesTheLandingStreaks) {
  struct Case {
    int32_t windX, windY;
    int32_t minVx, maxVx, minVy, maxVy;
  };
  // Over 2000 spawns, each streak component spans exactly wind - 19 to wind + 20, and a vertical
  // wind of -1000 leaves every vertical streak at 0.
  const Case cases[] = {
      {0, 20, -19, 20, 1, 40},
      {0, -1000, -19, 20, 0, 0},
      {84, 84, 65, 104, 65, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wind " << c.windX << "," << c.windY);
    RecordingDrawer drawer(400, 300);
    ClockedDropSystem system(400, 300, drawer);
    TestOptions options;
    options.density = 50;
    options.windX = c.windX;
    options.windY = c.windY;
    options.minRadius = 2;
    options.radiusSpread = 5;
    system.ApplyOptions(options);
    for (int i = 0; i < 2000; ++i) system.SpawnDrops();

    int32_t minVx = 1000, maxVx = -1000, minVy = 1000, maxVy = -1000;
    std::set<int32_t> radii;
    // Starting rows keyed by address and read back after the step, which depends on each drop
    // keeping its address while the system holds it.
    std::map<const Drop*, int32_t> createdY;
    system.ForEachDrop([&](const Drop& d) {
      minVx = std::min(minVx, d.Vx());
      maxVx = std::max(maxVx, d.Vx());
      minVy = std::min(minVy, d.Vy());
      maxVy = std::max(maxVy, d.Vy());
      radii.insert(d.Radius());
      createdY[&d] = d.Y();
    });
    EXPECT_GT(system.DropCount(), 1500u);
    EXPECT_EQ(minVx, c.minVx);
    EXPECT_EQ(maxVx, c.maxVx);
    EXPECT_EQ(minVy, c.minVy);
    EXPECT_EQ(maxVy, c.maxVy);
    // A minRadius of 2 with a spread of 5 yields the five radii 2 to 6.
    EXPECT_EQ(radii, (std::set<int32_t>{2, 3, 4, 5, 6})) << "the largest radius option is never drawn";

    if (c.maxVy == 0) {
      // Without a vertical streak a drop lands on the row it was made on.
      system.StepDrops();
      size_t resting = 0;
      system.ForEachDrop([&](const Drop& d) {
        if (d.Vy() == 0 && d.GetMergeState() == Drop::kNotMerging) {
          ++resting;
          EXPECT_EQ(d.Y(), createdY.at(&d));
        }
      });
      EXPECT_GT(resting, 100u);
    }
  }
}

// B's probe point lies in A's circle. When A has run off the bottom earlier in the same step,
// B must not find it; when A is still there, B flows into it.
TEST_F(DropSystemTest, DropThatEndsIsGoneFromFindDropAtForTheRestOfTheStep) {
  for (const bool aLeaves : {true, false}) {
    SCOPED_TRACE(aLeaves ? "A leaves" : "A stays");
    RecordingDrawer drawer(120, 100);
    ClockedDropSystem system(120, 100, drawer);
    // A starts at row 106 or row 100 of a 100-row surface, and only the first position makes it
    // end in this step.
    system.Add(0, 0, 60, aLeaves ? 106 : 100, 8, drawer);
    Drop& b = system.Add(0, 0, 49, 99, 8, drawer);
    system.StepDrops();
    if (aLeaves) {
      EXPECT_EQ(system.DropCount(), 1u);
      EXPECT_EQ(b.GetMergeState(), Drop::kNotMerging);
      EXPECT_EQ(b.Partner(), nullptr);
      // With A gone, a probe near A's position returns B, the only drop left.
      EXPECT_EQ(system.FindDropAt(60, 107, 8), &b);
    } else {
      EXPECT_EQ(system.DropCount(), 2u);
      EXPECT_EQ(b.GetMergeState(), Drop::kFlowingIn);
    }
  }
}

TEST_F(DropSystemTest, RemoveAllEmptiesTheSystemButNotTheWater) {
  RecordingDrawer drawer(200, 150);
  ClockedDropSystem system(200, 150, drawer);
  system.RemoveAll();
  EXPECT_EQ(system.DropCount(), 0u);
  EXPECT_EQ(system.FindDropAt(10, 10, 10), nullptr);

  Drop& lower = system.Add(0, 0, 60, 100, 5, drawer);
  system.Add(0, 0, 60, 80, 4, drawer);
  // One step starts a merge, with the upper drop flowing into the lower one 20 rows below.
  system.StepDrops();
  ASSERT_EQ(lower.GetMergeState(), Drop::kReceiving);
  system.RemoveAll();
  EXPECT_EQ(system.DropCount(), 0u);
  EXPECT_EQ(system.FindDropAt(60, 100, 5), nullptr);
  EXPECT_GE(drawer.HeightAt(60, 100), 1) << "the water keeps what the drops drew";

  TestOptions options;
  options.density = 40;
  system.ApplyOptions(options);
  // Fifty 40 ms frames (2 s) at density 40 show that spawning resumes after RemoveAll.
  for (int frame = 0; frame < 50; ++frame) {
    system.now += 40;
    system.Update();
  }
  EXPECT_GT(system.DropCount(), 0u);
}

TEST_F(DropSystemTest, StoredOptionsThatWouldHangOrDivideByZeroAreHeldIn) {
  RecordingDrawer drawer(200, 150);
  ClockedDropSystem system(200, 150, drawer);
  TestOptions options;
  options.density = 150;
  options.speed = 0;
  options.minRadius = 0;
  options.radiusSpread = 40;
  system.ApplyOptions(options);
  EXPECT_EQ(system.Density(), 99.0f);
  StepCounter counter;
  system.AttachListener(counter);
  // The first Update, at 100 ms, runs one step. After it, speed 0 gives a 1000 ms period, so 1099
  // runs no step and 1100 runs the second.
  system.now = 100;
  system.Update();
  system.now = 1099;
  system.Update();
  EXPECT_EQ(counter.steps, 1);
  system.now = 1100;
  system.Update();
  EXPECT_EQ(counter.steps, 2);
  EXPECT_GT(system.DropCount(), 0u);
  system.ForEachDrop([](const Drop& d) {
    EXPECT_GE(d.Radius(), 1);
    EXPECT_LE(d.Radius(), 10);
  });
}

// A damaged configuration can hold any wind and radius; the rain keeps falling without
// overflowing, blowing no harder than the strongest wind the options offer.
TEST_F(DropSystemTest, ExtremeStoredWindAndRadiusRainWithinTheStrongestWind) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t windX, windY, minRadius, radiusSpread;
  };
  // The cases mix both int32_t extremes for wind and radius, plus a wind of a million with a
  // spread of 0.
  const Case cases[] = {
      {kMax, kMax, 4, 3},
      {kMin, kMin, 4, 3},
      {kMax, kMin, kMax, kMax},
      {kMin, kMax, kMin, kMin},
      {-1000000, 1000000, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wind " << c.windX << "," << c.windY << " radius " << c.minRadius << "+"
                                    << c.radiusSpread);
    RecordingDrawer drawer(200, 150);
    ClockedDropSystem system(200, 150, drawer);
    TestOptions options;
    options.density = 60;
    options.windX = c.windX;
    options.windY = c.windY;
    options.minRadius = c.minRadius;
    options.radiusSpread = c.radiusSpread;
    system.ApplyOptions(options);
    for (int i = 0; i < 200; ++i) system.SpawnDrops();
    // Spawning 200 times at density 60 must yield over 100 drops, each with streaks within 170
    // (downward only) and a radius from 1 to 10.
    EXPECT_GT(system.DropCount(), 100u);
    system.ForEachDrop([](const Drop& d) {
      EXPECT_LE(std::abs(d.Vx()), 170);
      EXPECT_GE(d.Vy(), 0);
      EXPECT_LE(d.Vy(), 170);
      EXPECT_GE(d.Radius(), 1);
      EXPECT_LE(d.Radius(), 10);
    });
    // Eight seconds of 40 ms frames then step and spawn with these options, and the test asks only
    // that they run through.
    for (int i = 0; i < 200; ++i) {
      system.now += 40;
      system.Update();
    }
  }
}

// Every lookup the drops make during a long storm, checked against a scan of every drop.
class ScanCheckedDropSystem final : public ClockedDropSystem {
 public:
  using ClockedDropSystem::ClockedDropSystem;

  // Returns the real lookup's answer unchanged and compares it with a scan for the first drop, in
  // ForEachDrop order, that has not ended and overlaps the probe. Any difference counts as a
  // mismatch, so where several drops overlap, the real lookup must pick the same drop the scan
  // finds first.
  Drop* FindDropAt(int32_t x, int32_t y, int32_t r) override {
    Drop* const found = DropSystem::FindDropAt(x, y, r);
    const Drop* expected = nullptr;
    ForEachDrop([&](const Drop& d) {
      // Ended drops are skipped because they can still sit in the list during the step that ends
      // them, and must not be found.
      if (expected == nullptr && !HasEnded(d) && d.Overlaps(x, y, r)) expected = &d;
    });
    ++calls;
    if (found != nullptr) ++hits;
    if (found != expected) ++mismatches;
    return found;
  }

  int calls = 0, hits = 0, mismatches = 0;
};

TEST_F(DropSystemTest, FindDropAtAgreesWithAScanOfEveryDropThroughAStorm) {
  // Raises the chance and rate fields above the quiet table so drops start, drift, slide, grow and
  // shrink throughout the storm.
  DropParameters lively = QuietParameters();
  lively.StartChanceA = 2;
  lively.StartChanceB = 1;
  lively.DriftChance = 20;
  lively.SideSpeed = 200;
  lively.SlideAcceleration = 6;
  lively.GrowthRate = 6;
  lively.LossRate = 6;
  UseParameters(lively);

  RecordingDrawer drawer(300, 200);
  ScanCheckedDropSystem system(300, 200, drawer);
  TestOptions options;
  options.density = 50;
  options.windX = -30;
  options.windY = 40;
  options.minRadius = 1;
  options.radiusSpread = 9;
  options.speed = 50;
  system.ApplyOptions(options);
  size_t most = 0;
  // 3000 frames of 20 ms make one minute. Forget clears the recorder every frame so its lists stay
  // small.
  for (int step = 0; step < 3000; ++step) {
    system.now += 20;
    system.Update();
    most = std::max(most, system.DropCount());
    drawer.Forget();
  }
  EXPECT_EQ(system.mismatches, 0);
  EXPECT_GT(system.calls, 50'000);
  EXPECT_GT(system.hits, 5'000);
  EXPECT_GT(most, 50u);
}

}  // namespace
