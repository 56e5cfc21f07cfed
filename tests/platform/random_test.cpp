/*
 * Checks that the generator gives a fixed sequence after a seed, that Next and Uniform stay in
 * range, and that GetTickCount counts milliseconds.
 */
#include "platform/random.h"
#include "platform/tick_clock.h"

#include <gtest/gtest.h>

#include <set>

TEST(Random, FollowsTheClassicLinearCongruence) {
  // Seeded with 1 the classic generator gives 41, 18467, 6334, 26500, 19169.
  Random::Seed(1);
  EXPECT_EQ(Random::Next(), 41);
  // One step from seed 1 leaves the state at 2745024, which is the multiplier times the seed plus
  // the increment. Seeding again restarts the sequence at 41.
  EXPECT_EQ(Random::State(), 1u * 214013u + 2531011u);
  Random::Seed(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(Random::Next(), value);
}

TEST(Random, StaysInRangeAndUniformCoversAllValues) {
  Random::Seed(12345);
  std::set<int> seen;
  for (int i = 0; i < 100000; ++i) {
    const int r = Random::Next();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, Random::kRandMax);
    const int u = Random::Uniform(7);
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 7);
    seen.insert(u);
  }
  // 100000 draws from Uniform(7) must hit every value from 0 to 6 at least once.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(TickClock, AdvancesInMilliseconds) {
  const uint32_t a = GetTickCount();
  timespec pause{0, 20 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  const uint32_t b = GetTickCount();
  // Casting the unsigned difference to a signed value keeps it small and positive even if the
  // 32-bit count wraps. The 15 ms floor leaves slack under the 20 ms pause.
  EXPECT_GE(static_cast<int32_t>(b - a), 15);
  EXPECT_LT(static_cast<int32_t>(b - a), 5000);
}
