#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>

#include "lightning/lightning_generator.h"
#include "platform/random.h"

namespace {

LightningGeneratorParameters Parameters(float y_limit, float start_x = 100.0f) {
  return LightningGeneratorParameters{}.SetDefaults().SetStart(start_x, 0.0f).SetYLimit(y_limit)
      .SetColor(0x00FFFFFF);
}

// Every draw at the midpoint: no deviation, base angle straight down, the branch test fails.
class MidpointGenerator : public LightningGenerator {
 public:
  explicit MidpointGenerator(const LightningGeneratorParameters& parameters)
      : LightningGenerator(parameters, [] { return 16383; }) {}
};

// Plays a script of draws and counts them; past the script it draws the midpoint.
class ScriptedGenerator : public LightningGenerator {
 public:
  ScriptedGenerator(const LightningGeneratorParameters& parameters, std::deque<int>& script,
                    int& draws)
      : LightningGenerator(parameters, [&script, &draws] {
          ++draws;
          if (script.empty()) return 16383;
          const int value = script.front();
          script.pop_front();
          return value;
        }) {}
};

TEST(LightningSegment, GeometryOfAStraightDownSegment) {
  const LightningSegment segment({100.0f, 0.0f}, {100.0f, 20.0f}, 6.0f);
  EXPECT_EQ(segment.GetNormal(), (LightningPoint{-1.0f, 0.0f}));
  EXPECT_FLOAT_EQ(segment.GetLength(), 20.0f);
  EXPECT_FLOAT_EQ(segment.GetHalfWidth(), 3.0f);
}

TEST(LightningSegment, DistanceToUsesTheNearestPointOfTheSegment) {
  const LightningSegment segment({0.0f, 0.0f}, {0.0f, 20.0f}, 2.0f);
  struct Case {
    LightningPoint point;
    float distance;
  };
  const Case cases[] = {
      {{5.0f, 10.0f}, 5.0f},   // beside the middle: perpendicular
      {{-3.0f, 1.0f}, 3.0f},   // beside, near the start
      {{0.0f, 30.0f}, 10.0f},  // beyond the end on the line: to the end, not to the line (0)
      {{3.0f, 24.0f}, 5.0f},   // beyond the end, off the line
      {{4.0f, -3.0f}, 5.0f},   // before the start
      {{0.0f, 20.0f}, 0.0f},   // on the end point
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(segment.DistanceTo(c.point), c.distance) << c.point.x << "," << c.point.y;
}

TEST(LightningGenerator, MidpointDrawsGrowAVerticalChannelThatEndsPastTheLimit) {
  for (const float limit : {1.0f, 19.0f, 20.0f, 21.0f, 500.0f}) {
    const auto bolt = MidpointGenerator(Parameters(limit)).Generate();
    ASSERT_EQ(bolt->GetBranches().size(), 1u) << limit;
    const LightningBranch& channel = *bolt->GetBranches()[0];
    ASSERT_FALSE(channel.empty());
    LightningPoint expected_start{100.0f, 0.0f};
    for (const auto& segment : channel) {
      EXPECT_NEAR(segment->GetStart().x, expected_start.x, 1e-3);
      EXPECT_NEAR(segment->GetStart().y, expected_start.y, 1e-3);
      EXPECT_NEAR(segment->GetEnd().x, 100.0f, 1e-3);
      EXPECT_NEAR(segment->GetLength(), 20.0f, 1e-3);
      EXPECT_FLOAT_EQ(segment->GetHalfWidth(), 3.0f);
      expected_start = segment->GetEnd();
    }
    const float end_y = channel.back()->GetEnd().y;
    EXPECT_GE(end_y, limit);
    EXPECT_LT(end_y, limit + 20.0f);
    EXPECT_LT(channel.back()->GetStart().y, limit);
    EXPECT_EQ(bolt->GetOrigin(), (LightningPoint{100.0f, 0.0f}));
    EXPECT_EQ(bolt->GetColor(), 0x00FFFFFF);
    EXPECT_FALSE(bolt->IsVisible());
  }
}

TEST(LightningGenerator, ZeroLimitGivesOneEmptyBranchAfterOnlyTheAngleDraws) {
  std::deque<int> script;
  int draws = 0;
  const auto bolt = ScriptedGenerator(Parameters(0.0f), script, draws).Generate();
  ASSERT_EQ(bolt->GetBranches().size(), 1u);
  EXPECT_TRUE(bolt->GetBranches()[0]->empty());
  EXPECT_EQ(draws, 2);
}

TEST(LightningGenerator, FirstPassConsumesTheBranchTestButNeverBranches) {
  // Angle (2), first branch test wins (0) but the branch is empty, deviation (2); the segment
  // reaches the limit of 1, so growth ends there.
  std::deque<int> script = {16383, 16383, 0, 16383, 16383};
  int draws = 0;
  const auto bolt = ScriptedGenerator(Parameters(1.0f), script, draws).Generate();
  EXPECT_EQ(bolt->GetBranches().size(), 1u);
  EXPECT_EQ(bolt->GetBranches()[0]->size(), 1u);
  EXPECT_EQ(draws, 5);
  EXPECT_TRUE(script.empty());
}

TEST(LightningGenerator, BranchThresholdFollowsTheProbability) {
  // Second pass of the main channel: the test value decides; 6553 / 32767 < 0.2 <= 6554 / 32767.
  for (const auto& [value, branches] : {std::pair{6553, 2u}, std::pair{6554, 1u}}) {
    std::deque<int> script = {16383, 16383, 32767, 16383, 16383, value};
    int draws = 0;
    const auto bolt = ScriptedGenerator(Parameters(30.0f), script, draws).Generate();
    EXPECT_EQ(bolt->GetBranches().size(), branches) << value;
  }
}

TEST(LightningGenerator, SideBranchesNestTwoLevelsWithTheirOwnWidthsAndLengths) {
  // Every branch test wins: the main channel (6.0) branches after its first segment, the side
  // branch (2.4) after its first, and the branch of the branch (0.96) cannot branch at all.
  std::deque<int> script = {16383, 16383};
  for (int i = 0; i < 10000; ++i) script.push_back(0);
  int draws = 0;
  // Branch angle draws of 0 give -(0.2 pi); deviations of (0, 0) give 0.
  const auto bolt = ScriptedGenerator(Parameters(60.0f), script, draws).Generate();
  const LightningBranches& branches = bolt->GetBranches();
  ASSERT_GE(branches.size(), 3u);
  EXPECT_FLOAT_EQ(branches[0]->front()->GetHalfWidth(), 3.0f);
  EXPECT_FLOAT_EQ(branches[1]->front()->GetHalfWidth(), 1.2f);
  EXPECT_FLOAT_EQ(branches[2]->front()->GetHalfWidth(), 0.48f);
  EXPECT_NEAR(branches[1]->front()->GetLength(), 17.0f, 1e-4);
  EXPECT_NEAR(branches[2]->front()->GetLength(), 14.45f, 1e-4);
  // Depth first: the side branch starts at the end of the main channel's first segment, and its
  // own side branch at the end of its first segment.
  EXPECT_EQ(branches[1]->front()->GetStart(), branches[0]->front()->GetEnd());
  EXPECT_EQ(branches[2]->front()->GetStart(), branches[1]->front()->GetEnd());
  for (size_t i = 1; i < branches.size(); ++i) {
    EXPECT_EQ(branches[i]->size(), 5u) << i;
    // Only 2.4-wide branches split, so no 0.96-wide segment ever starts a deeper branch.
  }
  size_t thin = 0;
  for (const auto& branch : branches)
    if (branch->front()->GetHalfWidth() < 0.5f) ++thin;
  EXPECT_GT(thin, 0u);
  // A segment of a thin branch never starts another branch: each branch's start is the end of a
  // segment in a branch at least 2 pixels wide.
  for (size_t i = 1; i < branches.size(); ++i) {
    bool found_parent = false;
    for (size_t j = 0; j < i; ++j)
      for (const auto& segment : *branches[j])
        if (segment->GetEnd() == branches[i]->front()->GetStart() &&
            segment->GetHalfWidth() > 1.0f)
          found_parent = true;
    EXPECT_TRUE(found_parent) << i;
  }
  // Every angle draw of the side branch turns it by -0.2 pi from straight down.
  const LightningPoint n = branches[1]->front()->GetEnd();
  const LightningPoint s = branches[1]->front()->GetStart();
  EXPECT_NEAR(std::atan2(n.y - s.y, n.x - s.x), std::numbers::pi / 2 - 0.2 * std::numbers::pi,
              1e-5);
}

TEST(LightningGenerator, ASideBranchReachingTheLimitEndsTheMainChannelAfterOneMoreSegment) {
  // A side branch turned by 0.2 pi from straight down goes 13.75 down per 17-pixel segment, so
  // its 5 segments pass the limit of 60 while the main channel is at y 20.
  std::deque<int> script = {16383, 16383,      // base angle: straight down
                            32767,             // pass 1: the test fails
                            16383, 16383,      // segment 1 to y 20
                            0,                 // pass 2: test wins, branches
                            0, 0};             // angle -0.2 pi: 0.8 * 17 = 13.75 down per step
  for (int i = 0; i < 5; ++i) script.insert(script.end(), {32767, 16383, 16383});  // no nesting
  script.insert(script.end(), {16383, 16383});  // main channel: one more segment, to y 40
  int draws = 0;
  const auto bolt = ScriptedGenerator(Parameters(60.0f), script, draws).Generate();
  ASSERT_EQ(bolt->GetBranches().size(), 2u);
  EXPECT_GE(bolt->GetBranches()[1]->back()->GetEnd().y, 60.0f);
  EXPECT_EQ(bolt->GetBranches()[0]->size(), 2u);
  EXPECT_NEAR(bolt->GetBranches()[0]->back()->GetEnd().y, 40.0f, 1e-3);
  EXPECT_TRUE(script.empty());
}

TEST(LightningGenerator, SeededBoltsDescendToTheLimitAndRepeat) {
  for (uint32_t seed : {1u, 42u, 20261213u}) {
    Random::Seed(seed);
    const auto first = LightningGenerator(Parameters(1080.0f, 960.0f)).Generate();
    Random::Seed(seed);
    const auto again = LightningGenerator(Parameters(1080.0f, 960.0f)).Generate();
    ASSERT_EQ(first->GetBranches().size(), again->GetBranches().size());
    float lowest = 0.0f;
    for (size_t b = 0; b < first->GetBranches().size(); ++b) {
      const LightningBranch& branch = *first->GetBranches()[b];
      ASSERT_EQ(branch.size(), again->GetBranches()[b]->size());
      if (b > 0) {
        EXPECT_EQ(branch.size(), 5u);
      }
      for (size_t s = 0; s < branch.size(); ++s) {
        EXPECT_EQ(branch[s]->GetEnd(), (*again->GetBranches()[b])[s]->GetEnd());
        lowest = std::max(lowest, branch[s]->GetEnd().y);
        if (s > 0) {
          EXPECT_EQ(branch[s]->GetStart(), branch[s - 1]->GetEnd());
        }
      }
    }
    EXPECT_GE(lowest, 1080.0f);
    // The main channel descends on every segment.
    for (const auto& segment : *first->GetBranches()[0])
      EXPECT_GT(segment->GetEnd().y, segment->GetStart().y);
  }
}

}  // namespace
