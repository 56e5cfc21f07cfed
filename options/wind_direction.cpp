/*
 * Turns a click into a wind angle and an angle into the arrow's points for the wind direction
 * control.
 */
#include "options/wind_direction.h"

#include <algorithm>
#include <cmath>

namespace WindDirection {

float AngleFromPoint(int32_t x, int32_t y, Ui::Point pivot, float smallest, float largest) {
  // atan2 with a zero second argument would give −π/2 for a click above the pivot, so every click
  // in the pivot's column counts as π/2.
  const float angle = x == pivot.x ? float(kPi / 2)
                                   : float(std::atan2(double(y - pivot.y), double(pivot.x - x)));
  if (angle > largest || angle < float(-kPi / 2)) return largest;
  if (angle < smallest) return smallest;
  return angle;
}

Arrow ArrowFor(int32_t width, int32_t height, float angle) {
  Arrow arrow;
  arrow.pivot = {width / 2, 0};
  const int32_t larger = std::max(width, height);
  // 7 % of the larger side: a 200 × 100 control gets a disc of radius 14.
  arrow.discRadius = int32_t(larger * 0.07);
  // Integer division happens before the conversion, so a larger side of 201 gives h = 100.
  const double h = larger / 2;
  const double c = std::cos(double(angle)), s = std::sin(double(angle));
  const double frame[3][2] = {{h, 0}, {0.8 * h, -0.05 * h}, {0.8 * h, 0.05 * h}};
  for (int i = 0; i < 3; ++i) {
    const double u = frame[i][0], v = frame[i][1];
    // Rotates each frame point by the angle, with x mirrored. At angle 0 with pivot (100, 0) and h
    // = 100, the tip is (0, 0) and the barbs are (20, −5) and (20, 5).
    arrow.tipAndBarbs[size_t(i)] = {int32_t(arrow.pivot.x - (u * c - v * s)),
                                    int32_t(arrow.pivot.y + (v * c + u * s))};
  }
  return arrow;
}

}  // namespace WindDirection
