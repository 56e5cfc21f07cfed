// The wind direction control's geometry: the angle a point asks for, and the arrow it draws.
#include "options/wind_direction.h"

#include <gtest/gtest.h>

namespace {

using WindDirection::AngleFromPoint;
using WindDirection::kPi;

TEST(WindDirection, AngleFromPointWithItsClamps) {
  const Ui::Point pivot{50, 0};
  const float smallest = float(kPi / 36), largest = float(35 * kPi / 36);
  struct Case { int x, y; float expected; const char* what; };
  const Case cases[] = {
      {50, 30, float(kPi / 2), "straight below the pivot"},
      {50, -30, float(kPi / 2), "straight above the pivot"},
      {20, 30, float(kPi / 4), "down and to the left"},
      {80, 30, float(3 * kPi / 4), "down and to the right"},
      {0, 1, smallest, "almost level on the left: below the smallest"},
      {100, 1, largest, "almost level on the right: above the largest"},
      {20, -10, smallest, "above the top edge on the left half"},
      {80, -10, largest, "above the top edge on the right half"},
      {10, 0, smallest, "level on the left: 0"},
      {90, 0, largest, "level on the right: pi"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(AngleFromPoint(c.x, c.y, pivot, smallest, largest), c.expected, 1e-6) << c.what;
  }
  // The whole half plane allowed: a point above on the left gives its own negative angle
  // down to -pi/2, beyond that the largest.
  EXPECT_NEAR(AngleFromPoint(20, -30, pivot, float(-kPi), float(kPi)), float(-kPi / 4), 1e-6);
}

TEST(WindDirection, ArrowPointsFromThePivotAlongTheAngle) {
  // 100 x 60: pivot (50, 0), h = 50, disc radius trunc(7.0) = 7.
  const WindDirection::Arrow left = WindDirection::ArrowFor(100, 60, 0.0f);
  EXPECT_EQ(left.pivot, (Ui::Point{50, 0}));
  EXPECT_EQ(left.discRadius, 7);
  // Tip (50, 0) and barbs (40, -2.5), (40, 2.5) in the arrow's frame; truncated towards zero.
  EXPECT_EQ(left.tipAndBarbs[0], (Ui::Point{0, 0}));
  EXPECT_EQ(left.tipAndBarbs[1], (Ui::Point{10, -2}));
  EXPECT_EQ(left.tipAndBarbs[2], (Ui::Point{10, 2}));
  // Straight down (within the rounding of the float nearest pi/2).
  const WindDirection::Arrow down = WindDirection::ArrowFor(100, 60, float(kPi / 2));
  EXPECT_NEAR(down.tipAndBarbs[0].x, 50, 1);
  EXPECT_NEAR(down.tipAndBarbs[0].y, 50, 1);
  EXPECT_NEAR(down.tipAndBarbs[1].x, 47, 1);
  EXPECT_NEAR(down.tipAndBarbs[2].x, 52, 1);
}

}  // namespace
