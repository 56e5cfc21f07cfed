// screen_area.h — a rectangle of the desktop or of a surface, and the arithmetic of monitors.
//
//   ScreenArea       x, y, width, height (y grows downward)
//   BoundingArea     the smallest area holding all of them
//   DropCoveredAreas leaves out areas that lie inside another (clones, parts of a larger one)
//   MapAreas         areas of a desktop placed on a surface that shows that whole desktop
//                    (the same when the surface has the desktop's size, else scaled)
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct ScreenArea {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

inline ScreenArea BoundingArea(const std::vector<ScreenArea>& areas) {
  ScreenArea bounds;
  bool first = true;
  for (const ScreenArea& a : areas) {
    if (a.Empty()) continue;
    if (first) {
      bounds = a;
      first = false;
      continue;
    }
    const int64_t right = std::max(int64_t{bounds.x} + bounds.width, int64_t{a.x} + a.width);
    const int64_t bottom = std::max(int64_t{bounds.y} + bounds.height, int64_t{a.y} + a.height);
    bounds.x = std::min(bounds.x, a.x);
    bounds.y = std::min(bounds.y, a.y);
    bounds.width = int32_t(std::min<int64_t>(right - bounds.x, INT32_MAX));
    bounds.height = int32_t(std::min<int64_t>(bottom - bounds.y, INT32_MAX));
  }
  return bounds;
}

inline bool Contains(const ScreenArea& outer, const ScreenArea& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         int64_t{inner.x} + inner.width <= int64_t{outer.x} + outer.width &&
         int64_t{inner.y} + inner.height <= int64_t{outer.y} + outer.height;
}

// Of equal areas the first stays.
inline std::vector<ScreenArea> DropCoveredAreas(const std::vector<ScreenArea>& areas) {
  std::vector<ScreenArea> kept;
  for (size_t i = 0; i < areas.size(); ++i) {
    bool covered = areas[i].Empty();
    for (size_t j = 0; j < areas.size() && !covered; ++j) {
      if (i == j || !Contains(areas[j], areas[i])) continue;
      covered = !(areas[i] == areas[j]) || j < i;
    }
    if (!covered) kept.push_back(areas[i]);
  }
  return kept;
}

// Each area (in the coordinates of `desktop`) on a surface of width x height that shows the
// whole desktop, clipped to the surface; areas that end up empty are left out.
inline std::vector<ScreenArea> MapAreas(const std::vector<ScreenArea>& areas, const ScreenArea& desktop,
                                        int32_t width, int32_t height) {
  std::vector<ScreenArea> mapped;
  if (desktop.Empty()) return mapped;
  const auto scale = [](int64_t at, int64_t origin, int64_t from, int64_t to) {
    return std::clamp<int64_t>((at - origin) * to / from, 0, to);
  };
  for (const ScreenArea& a : areas) {
    const int64_t left = scale(a.x, desktop.x, desktop.width, width);
    const int64_t top = scale(a.y, desktop.y, desktop.height, height);
    const int64_t right = scale(int64_t{a.x} + a.width, desktop.x, desktop.width, width);
    const int64_t bottom = scale(int64_t{a.y} + a.height, desktop.y, desktop.height, height);
    if (right > left && bottom > top)
      mapped.push_back({int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)});
  }
  return mapped;
}
