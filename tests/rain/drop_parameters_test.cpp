// The drop parameter table: the shipped resource, bad resource text, scaling, set-up order.
#include "rain/drop_parameters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/random.h"
#include "tests/rain/drop_test_support.h"

namespace {

// Reads the shipped resource from the source tree. A missing file yields an empty string, which
// the first test refuses.
std::string ShippedText() {
  std::ifstream in(PLUVO_SOURCE_DIR "/resources/pluvo-screen-saver/rcdata/DROP_PARAMETERS.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every parameter once, each value its position in the table (so order mistakes show).
std::string FullText() {
  std::string text = "# comment line\n\n";
  int value = 1;
  for (const DropParameterField& field : DropParameterFields()) {
    // Unused fields get no line but still take a number, so each named field's value stays equal
    // to its position. The two-space gap, the trailing note and the CRLF ending make the parser
    // deal with spacing, comments and carriage returns.
    if (!field.name.starts_with("Unused")) text += std::string(field.name) + "  " + std::to_string(value) + "  # note\r\n";
    ++value;
  }
  return text;
}

TEST(DropParametersTest, ShippedTableParsesAndKeepsItsPromises) {
  const std::string text = ShippedText();
  ASSERT_FALSE(text.empty());
  const DropParameters p = ParseDropParameters(text);
  EXPECT_GT(p.ReferenceRadius, 0);
  EXPECT_GT(p.MergeDivisor, 0);
  // The limits below are checked on the table as scaled to kGrowthCap.
  const DropParameters used = ScaleDropParameters(p, kGrowthCap);
  // Even a drop of radius 1 that starts moves (10 is the speed below which it stops), and a
  // start on dry glass is slower than a run along a wet path.
  for (const int32_t lowest : {used.SpeedA - used.SpeedSpreadA + 1, used.SpeedB - used.SpeedSpreadB + 1}) {
    // The lowest start speed is the base less the spread plus one. Dividing it by kGrowthCap
    // scales it to a radius of 1, and the result must stay at 10 or more.
    EXPECT_GE(1 * lowest / kGrowthCap, 10);
  }
  EXPECT_LT(used.SpeedA + used.SpeedSpreadA, used.TrackSpeed);
  EXPECT_GT(used.StartChanceA + used.StartChanceB, 0);
  EXPECT_GT(used.GrowthRate, 0);
  EXPECT_LT(used.StickRadius, kGrowthCap);
}

// How the shipped table moves a drop, on real water: the promises of the tuning.
class ShippedDropMotion : public ::testing::Test {
 protected:
  // Every test in this fixture runs with the shipped table installed through UseParameters.
  void SetUp() override { UseParameters(ParseDropParameters(ShippedText())); }
};

TEST_F(ShippedDropMotion, BeadOnWetGlassSwellsThenRunsOffWithoutAStopOrAChangeOfSize) {
  constexpr int32_t kWidth = 200, kHeight = 4000;
  for (const int32_t radius : {3, 5, 7, 8}) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(testing::Message() << "radius " << radius << " seed " << seed);
      Random::Seed(seed);
      RecordingDrawer drawer(kWidth, kHeight);
      // Every pixel counts as wet, so the drop always moves over wet glass.
      drawer.WetEverything();
      ListDropSystem system;
      Drop drop(0, 0, -1, -1, kWidth / 2, 20, radius, drawer);
      system.drops = {&drop};
      int restingSteps = 0, runningSteps = 0;
      int32_t runRadius = 0;
      bool ranOff = false;
      // Step returns false once the drop has left the window, and 3000 steps bound the run.
      for (int step = 0; step < 3000 && !ranOff; ++step) {
        ranOff = !drop.Step(kWidth, kHeight, system);
        if (ranOff) break;
        // Steps before the first downward speed count as resting. From the first running step on,
        // the speed must stay above zero and the radius must stay at the value it had when running
        // began.
        if (runningSteps == 0 && drop.Vy() == 0) {
          ++restingSteps;
          continue;
        }
        if (runningSteps == 0) runRadius = drop.Radius();
        ++runningSteps;
        ASSERT_GT(drop.Vy(), 0) << "stopped after " << runningSteps << " steps of running";
        ASSERT_EQ(drop.Radius(), runRadius) << "after " << runningSteps << " steps of running";
      }
      EXPECT_TRUE(ranOff);
      EXPECT_GT(drop.Y(), kHeight);
      // A drop runs only once its radius is above StickRadius.
      EXPECT_GT(runRadius, DropParametersInUse().StickRadius);
      // Beads below the size that runs rest and swell first.
      if (radius <= DropParametersInUse().StickRadius) {
        EXPECT_GT(restingSteps, 100);
      }
    }
  }
}

// Without WetEverything the glass is dry, and a sliding drop must lose speed until it stops.
TEST_F(ShippedDropMotion, DropSlidingOnDryGlassSlowsDownAndStops) {
  constexpr int32_t kWidth = 200, kHeight = 2000;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Random::Seed(seed);
    RecordingDrawer drawer(kWidth, kHeight);
    ListDropSystem system;
    Drop drop(0, 0, -1, -1, kWidth / 2, 20, 8, drawer);
    system.drops = {&drop};
    int step = 0;
    while (drop.Vy() == 0 && step++ < 2000) ASSERT_TRUE(drop.Step(kWidth, kHeight, system));
    // The first loop waits up to 2000 steps for a radius-8 bead to start. The shared step count
    // caps both loops together at 4000 steps.
    ASSERT_GT(drop.Vy(), 0) << "a big bead starts at random";
    const int32_t startY = drop.Y();
    int32_t speed = drop.Vy();
    bool stopped = false;
    while (!stopped && step++ < 4000) {
      ASSERT_TRUE(drop.Step(kWidth, kHeight, system));
      // Below speed 10 it comes to rest, and may roll a new start in that same step.
      stopped = drop.Vy() == 0 || speed + DropParametersInUse().SlideAcceleration < 10;
      // While the drop is still moving, each step must be slower than the one before.
      if (!stopped) {
        ASSERT_LT(drop.Vy(), speed) << "slows down at every step";
      }
      speed = drop.Vy();
    }
    EXPECT_TRUE(stopped);
    // The drop must travel more than 20 pixels before it stops.
    EXPECT_GT(drop.Y() - startY, 20) << "a slide, not a twitch";
  }
}

TEST(DropParametersTest, ReadsEveryFieldInTableOrder) {
  const DropParameters p = ParseDropParameters(FullText());
  int value = 1;
  for (const DropParameterField& field : DropParameterFields()) {
    // Unused fields stay 0, and every other field holds its position in the table.
    EXPECT_EQ(p.*field.member, field.name.starts_with("Unused") ? 0 : value) << field.name;
    ++value;
  }
  // As FullText numbers them, TrackSpeed is the fourth field and LossRate the twenty-first.
  EXPECT_EQ(p.TrackSpeed, 4);
  EXPECT_EQ(p.LossRate, 21);
}

TEST(DropParametersTest, BadTextIsRefusedWithTheReason) {
  const std::string full = FullText();
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = full;
    // This relies on FullText writing each pair as name, two spaces, value, so the search finds
    // it.
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The cases cover an unknown name, a duplicate, a missing field, a word value, a unit suffix, a
  // value beyond 32 bits and a name without a value. They also cover a zero divisor and a negative
  // reference radius.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {full + "Gravity 3\n", "unknown parameter \"Gravity\""},
      {full + "LossRate 3\n", "\"LossRate\" is given twice"},
      {replaced("LossRate  21", ""), "\"LossRate\" is missing"},
      {replaced("LossRate  21", "LossRate fast"), "value of \"LossRate\" is not a whole number"},
      {replaced("LossRate  21", "LossRate 12px"), "value of \"LossRate\" is not a whole number"},
      {replaced("LossRate  21", "LossRate 9999999999"), "value of \"LossRate\" does not fit 32 bits"},
      {replaced("LossRate  21", "LossRate"), "expected a name and a value"},
      {replaced("MergeDivisor  18", "MergeDivisor 0"), "MergeDivisor must be positive"},
      {replaced("ReferenceRadius  5", "ReferenceRadius -8"), "ReferenceRadius must be positive"},
  };
  for (const auto& c : cases) {
    try {
      ParseDropParameters(c.text);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const DropParametersError& e) {
      // Only part of the message is compared, since the full text also carries the line number.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  try {
    ParseDropParameters(full + "\nGravity 3\n");
  } catch (const DropParametersError& e) {
    EXPECT_EQ(std::string(e.what()), "Drop parameters, line 22: unknown parameter \"Gravity\"");
  }
}

TEST(DropParametersTest, ScalingMultipliesTheMarkedEntriesAndTruncates) {
  DropParameters authored;
  // Every field starts at 7 so that scaled and unscaled fields differ after scaling.
  for (const DropParameterField& field : DropParameterFields()) authored.*field.member = 7;
  authored.ReferenceRadius = 10;
  authored.SideSpeed = -7;
  authored.TrackSpeed = 1000;
  const DropParameters used = ScaleDropParameters(authored, 8);  // k = 0.8
  for (const DropParameterField& field : DropParameterFields()) {
    if (field.member == &DropParameters::ReferenceRadius) continue;
    // With k = 0.8, 7 becomes 5.6 and truncates to 5, and -7 becomes -5 because truncation goes
    // toward zero. TrackSpeed 1000 becomes 800, and unmarked fields stay at 7.
    const int32_t expected = field.member == &DropParameters::SideSpeed ? -5
                             : field.member == &DropParameters::TrackSpeed ? 800
                             : field.scaled ? 5 : 7;
    EXPECT_EQ(used.*field.member, expected) << field.name;
  }
  // The reference radius itself is never scaled.
  EXPECT_EQ(used.ReferenceRadius, 10);
  EXPECT_EQ(ScaleDropParameters(authored, 10), authored) << "k = 1 changes nothing";
}

// Each call to SetUpDropParameters scales from the supplied table, so calling it twice has the
// effect of scaling once, not twice.
TEST(DropParametersTest, SetUpScalesTheSuppliedTableEachTimeFromTheOriginal) {
  DropParameters authored = ParseDropParameters(FullText());
  authored.ReferenceRadius = 4;
  SupplyDropParameters(authored);
  SetUpDropParameters(8);
  SetUpDropParameters(8);
  EXPECT_EQ(DropParametersInUse(), ScaleDropParameters(authored, 8));
  // FullText sets TrackSpeed to 4. With ReferenceRadius 4 and a radius of 8, k is 2, so it becomes
  // 8.
  EXPECT_EQ(DropParametersInUse().TrackSpeed, 8);
}

}  // namespace
