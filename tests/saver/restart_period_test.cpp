#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "saver/restart_period.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// In range the period is the plain sum; past int32 it wraps as 32-bit arithmetic does, and the
// sanitizers of the test build see no overflow on the way.
TEST(RestartPeriod, PlainInRangeAndWrapsForHugeStoredValues) {
  struct Case {
    int32_t seconds, minutes, expected;
  };
  const Case cases[] = {
      {0, 0, 0},                          // restart on every frame
      {30, 5, 330000},
      {59, 35791, -2147448296},           // just past int32 in the sum alone
      {kMax, 0, -1000},
      {kMax, kMax, -61000},
      {kMin, kMin, 0},
      {-1, 0, -1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RestartPeriodMs(c.seconds, c.minutes), c.expected)
        << c.seconds << " s, " << c.minutes << " min";
  }
}

}  // namespace
