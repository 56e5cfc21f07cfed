// drawer_interface.h — what a drop may do to the water.
//
// Drops place track and body templates, read heights and report the rectangles they changed;
// the Drawer implements this. Template sets: 0 = tracks, 1 = drop bodies.
#pragma once

#include <cstdint>

class IDrawer {
 public:
  virtual ~IDrawer() = default;
  // Appends the rectangle spanning both corners (given in any order); returns the new count,
  // or 0 when the rectangle is a line or a point and was ignored.
  virtual int AddDirtyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // Height byte of surface point (x, y); the caller keeps (x, y) inside the surface.
  virtual uint8_t HeightAt(int32_t x, int32_t y) = 0;
  // Puts the centre of template (radius, stretch) of `set` on (x, y); the out bounds receive
  // the rectangle written, {0, 0, 0, 0} when nothing was inside. Returns the right bound.
  virtual int32_t PlaceTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set,
                                int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = 0;
  virtual int32_t BlendTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set,
                                int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = 0;
};

inline constexpr int32_t kTrackTemplates = 0;
inline constexpr int32_t kDropTemplates = 1;
