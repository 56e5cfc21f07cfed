// wind_direction.h — the geometry of the wind direction control, free of any toolkit.
//
// The control shows an arrow turning about a pivot at the middle of its top edge. An angle of
// 0 points left, π/2 straight down, π right; the default 0.75 π points down and to the right,
// the way the rain then drifts. Angles are radians in floats, π taken as 3.14159265359.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/window_messages.h"

namespace WindDirection {

inline constexpr double kPi = 3.14159265359;

// The angle a click at (x, y) asks for: π/2 straight below the pivot, else
// atan2(y − pivot y, pivot x − x), clamped: above `largest` or below −π/2 it is `largest`
// (a point above the top edge on the right), otherwise below `smallest` it is `smallest`.
float AngleFromPoint(int32_t x, int32_t y, Ui::Point pivot, float smallest, float largest);

// The pivot disc's radius and the arrow of a control of that client size: the pivot, the tip,
// then the two barbs, in client coordinates.
struct Arrow {
  Ui::Point pivot;
  int32_t discRadius = 0;
  std::array<Ui::Point, 3> tipAndBarbs;
};
Arrow ArrowFor(int32_t width, int32_t height, float angle);

}  // namespace WindDirection
