// One drop on real water: landing, resting, running on wet glass, leaving the screen, merging.
#include "rain/drop.h"

#include <gtest/gtest.h>

#include "platform/random.h"
#include "tests/rain/drop_test_support.h"

namespace {

class DropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::Seed(1234);
    UseParameters(params);
  }
  void Use(const DropParameters& p) {
    params = p;
    UseParameters(params);
  }

  DropParameters params = QuietParameters();
};

TEST_F(DropTest, DropCreatedAtRestDrawsNoStreakAndRestsWhereItWasMade) {
  RecordingDrawer drawer(100, 100);
  ListDropSystem system;
  Drop drop(0, 0, -3, -2, 50, 40, 4, drawer);
  system.drops = {&drop};

  ASSERT_TRUE(drop.Step(100, 100, system));

  ASSERT_EQ(drawer.placements.size(), 2u);  // this step's track, then the body
  EXPECT_EQ(drawer.placements[0].set, kTrackTemplates);
  EXPECT_EQ(drawer.placements[0].x, 50);
  EXPECT_EQ(drawer.placements[0].y, 40);
  EXPECT_EQ(drawer.placements[1].set, kDropTemplates);
  EXPECT_EQ(drawer.reported.size(), 1u);
  EXPECT_EQ(drop.X(), 50);
  EXPECT_EQ(drop.Y(), 40);
  EXPECT_EQ(drop.Vx(), 0);
  EXPECT_EQ(drop.Vy(), 0);
}

TEST_F(DropTest, StreakReportsOneRectanglePerPixelBeforeTheFirstStep) {
  struct Case {
    int32_t vx, vy, x, y, radius;
    int32_t endX, endY;  // the last point drawn
  };
  const Case cases[] = {
      {12, 5, 40, 40, 6, 51, 44},    // mostly sideways
      {-7, 20, 60, 10, 5, 53, 29},   // wind from the right, steep
      {0, 9, 30, 30, 1, 30, 38},     // straight down, radius 1 all the way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "streak " << c.vx << "," << c.vy);
    RecordingDrawer drawer(100, 100);
    ListDropSystem system;
    Drop drop(c.vx, c.vy, -1, -1, c.x, c.y, c.radius, drawer);
    system.drops = {&drop};
    ASSERT_TRUE(drop.Step(100, 100, system));

    const size_t n = std::max(std::abs(c.vx), std::abs(c.vy));
    ASSERT_EQ(drawer.reported.size(), n + 1);
    ASSERT_EQ(drawer.placements.size(), n + 2);
    EXPECT_EQ(drawer.placements[0].radius, 1);
    EXPECT_EQ(drawer.placements[0].x, c.x);
    EXPECT_EQ(drawer.placements[0].y, c.y);
    for (size_t k = 0; k < n; ++k) {
      const Placement& p = drawer.placements[k];
      EXPECT_EQ(p.set, kTrackTemplates);
      EXPECT_EQ(p.stretch, 0);
      EXPECT_EQ(drawer.reported[k], p.out) << "streak rectangle " << k;
      if (k > 0) {
        EXPECT_GE(p.radius, drawer.placements[k - 1].radius);
      }
      EXPECT_LT(p.radius, std::max(c.radius, 2));
    }
    EXPECT_EQ(drawer.placements[n - 1].x, c.endX);
    EXPECT_EQ(drawer.placements[n - 1].y, c.endY);
    EXPECT_EQ(drop.X(), c.endX);
    EXPECT_EQ(drop.Y(), c.endY);
    EXPECT_EQ(drawer.placements[n].set, kTrackTemplates);  // the first regular step
    EXPECT_EQ(drawer.placements[n + 1].set, kDropTemplates);
  }
}

TEST_F(DropTest, RestingDropSwellsToRadiusEightAndNoFurther) {
  RecordingDrawer drawer(200, 200);
  ListDropSystem system;
  Drop drop(0, 0, -1, -1, 100, 60, 3, drawer);
  system.drops = {&drop};

  int32_t before = drop.Radius256();
  for (int step = 0; step < 400; ++step) {
    ASSERT_TRUE(drop.Step(200, 200, system));
    ASSERT_EQ(drop.Radius256(), before + params.GrowthRate);
    ASSERT_EQ(drop.Radius(), std::min(drop.Radius256() >> 8, 8));
    ASSERT_EQ(drop.Vy(), 0);
    before = drop.Radius256();
  }
  EXPECT_EQ(drop.Radius(), 8);
  EXPECT_GT(drop.Radius256(), 9 * 256);  // the water keeps gathering unseen
  EXPECT_EQ(drop.X(), 100);
  EXPECT_EQ(drop.Y(), 60);
  EXPECT_EQ(drawer.placements.back().radius, 8);
}

TEST_F(DropTest, DropAtTrackSpeedOnWetGlassLosesNoWater) {
  // A radius-8 drop on wet glass runs at TrackSpeed until a 30 percent roll speeds it up;
  // several seeds give runs of both kinds.
  int atTrackSpeed = 0, otherwise = 0;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Random::Seed(seed);
    RecordingDrawer drawer(80, 3000);
    drawer.WetEverything();
    ListDropSystem system;
    Drop drop(0, 0, -1, -1, 40, 20, 8, drawer);
    system.drops = {&drop};
    for (int step = 0; step < 60; ++step) {
      const int32_t before = drop.Radius256();
      ASSERT_TRUE(drop.Step(80, 3000, system));
      ASSERT_GT(drop.Vy(), 0) << "wet glass below keeps it running";
      if (drop.Vy() == params.TrackSpeed) {
        ++atTrackSpeed;
        EXPECT_EQ(drop.Radius256(), before) << "seed " << seed << " step " << step;
      } else {
        ++otherwise;
        EXPECT_EQ(drop.Radius256(), before - params.LossRate) << "seed " << seed << " step " << step;
      }
    }
  }
  EXPECT_GT(atTrackSpeed, 2);
  EXPECT_GT(otherwise, 0);
}

TEST_F(DropTest, DropEndsPastEachEdgeReportingOnlyItsTrack) {
  struct Case {
    const char* edge;
    int32_t vx, vy, x, y;
  };
  // Drops that start at once and are pulled toward the outside (which counts as wet); the
  // last one lands with a streak thrown upward, past the top.
  const Case cases[] = {
      {"left", 0, 0, 5, 30},
      {"right", 0, 0, 114, 30},
      {"bottom", 0, 0, 60, 100},
      {"top", 0, -20, 60, 10},
  };
  DropParameters p = QuietParameters();
  p.StartChanceA = 100;
  p.SideSpeed = 1024;
  p.LossRate = 0;
  Use(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    RecordingDrawer drawer(120, 120);
    ListDropSystem system;
    Drop drop(c.vx, c.vy, -1, -1, c.x, c.y, 4, drawer);
    system.drops = {&drop};
    bool alive = true;
    int steps = 0;
    while (alive && steps < 100) {
      drawer.Forget();
      alive = drop.Step(120, 120, system);
      ++steps;
    }
    ASSERT_FALSE(alive);
    const bool past = drop.X() < -drop.Radius() || drop.X() > 120 + drop.Radius() || drop.Y() < -drop.Radius() ||
                      drop.Y() > 120 + drop.Radius();
    EXPECT_TRUE(past);
    // In the last step: the track and nothing else, and that track is what was reported.
    const size_t streak = std::abs(c.vy);
    ASSERT_EQ(drawer.placements.size(), streak + 1);
    ASSERT_EQ(drawer.reported.size(), streak + 1);
    EXPECT_EQ(drawer.placements.back().set, kTrackTemplates);
    EXPECT_EQ(drawer.reported.back(), drawer.placements.back().out);
    if (std::string(c.edge) != "top") {
      EXPECT_GT(steps, 1) << "it ran there";
      EXPECT_NE(drawer.reported.back(), (SurfaceRect{0, 0, 0, 0})) << "its last track is on the glass";
    }
  }
}

// The upper drop's probe below it is dry but inside the lower drop's circle enlarged by its own
// radius: it approaches a third of the way per step and ends within a quarter of the radii.
TEST_F(DropTest, TwoDropsMergeStepByStep) {
  struct Case {
    int32_t upperRadius, lowerRadius, gap, grownRadius;
  };
  const Case cases[] = {{4, 5, 20, 6}, {8, 8, 32, 8}, {3, 7, 20, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radii " << c.upperRadius << " onto " << c.lowerRadius);
    RecordingDrawer drawer(120, 200);
    ClockedDropSystem system(120, 200, drawer);
    Drop& lower = system.Add(0, 0, 60, 100, c.lowerRadius, drawer);
    Drop& upper = system.Add(0, 0, 60, 100 - c.gap, c.upperRadius, drawer);

    const int32_t y0 = upper.Y();
    int steps = 0;
    int32_t distance = lower.Y() - upper.Y();
    while (steps < 50) {
      drawer.Forget();
      system.StepDrops();
      ++steps;
      if (system.DropCount() == 1) break;
      ASSERT_EQ(upper.GetMergeState(), Drop::kFlowingIn);
      ASSERT_EQ(lower.GetMergeState(), Drop::kReceiving);
      ASSERT_EQ(upper.Partner(), &lower);
      ASSERT_EQ(lower.Partner(), &upper);
      if (steps == 1) {
        EXPECT_EQ(upper.Y(), (y0 * 256 + (lower.Y() - y0) * 256 / 3) >> 8);
      }
      EXPECT_LT(lower.Y() - upper.Y(), distance);
      EXPECT_GT(lower.Y() - upper.Y(), (upper.Radius() + lower.Radius()) / 4);
      distance = lower.Y() - upper.Y();
      EXPECT_EQ(upper.X(), 60);
      EXPECT_TRUE(drawer.placements.back().blend) << "a merging drop is blended in";
    }
    ASSERT_EQ(system.DropCount(), 1u);
    EXPECT_GT(steps, 2);
    EXPECT_EQ(lower.Radius(), c.grownRadius);
    EXPECT_EQ(lower.Radius256(), c.grownRadius * 256);
    EXPECT_EQ(lower.GetMergeState(), Drop::kNotMerging);
    EXPECT_EQ(lower.Partner(), nullptr);
  }
}

// The lower drop of a merge, told to look below itself, finds a third drop there; while its
// partner flows in it starts nothing, while without a partner it would.
TEST_F(DropTest, LowerDropWithPartnerStartsNoMergeOfItsOwn) {
  for (const bool withPartner : {true, false}) {
    SCOPED_TRACE(withPartner ? "with a partner" : "alone");
    RecordingDrawer drawer(120, 300);
    ClockedDropSystem system(120, 300, drawer);
    Drop& middle = system.Add(0, 0, 60, 100, 5, drawer);
    Drop* upper = withPartner ? &system.Add(0, 0, 60, 80, 4, drawer) : nullptr;
    system.StepDrops();
    if (withPartner) {
      ASSERT_EQ(middle.Partner(), upper);
    }

    Drop& third = system.Add(0, 0, 60, 122, 5, drawer);
    system.StepDrops();  // the third lands
    system.StepDrops();  // the middle drop looks below itself

    if (withPartner) {
      EXPECT_EQ(middle.GetMergeState(), Drop::kReceiving);
      EXPECT_EQ(middle.Partner(), upper);
      EXPECT_EQ(third.GetMergeState(), Drop::kNotMerging);
      EXPECT_EQ(third.Partner(), nullptr);
    } else {
      EXPECT_EQ(middle.GetMergeState(), Drop::kFlowingIn);
      EXPECT_EQ(middle.Partner(), &third);
    }
  }
}

TEST_F(DropTest, MarkTrackAndReleaseLeaveNoMergeBehind) {
  RecordingDrawer drawer(120, 200);
  ClockedDropSystem system(120, 200, drawer);
  Drop& lower = system.Add(0, 0, 60, 100, 5, drawer);
  Drop& upper = system.Add(0, 0, 60, 80, 4, drawer);
  system.StepDrops();
  ASSERT_EQ(upper.GetMergeState(), Drop::kFlowingIn);

  drawer.Forget();
  upper.MarkTrack(0, 0);
  ASSERT_EQ(drawer.placements.size(), 1u);
  EXPECT_EQ(drawer.placements[0].set, kTrackTemplates);
  EXPECT_EQ(drawer.placements[0].x, upper.X());
  EXPECT_EQ(drawer.placements[0].y, upper.Y());
  EXPECT_EQ(drawer.reported, std::vector<SurfaceRect>{drawer.placements[0].out});

  upper.Release();
  lower.Release();
  EXPECT_EQ(upper.Partner(), nullptr);
  EXPECT_EQ(lower.GetMergeState(), Drop::kNotMerging);
}

}  // namespace
