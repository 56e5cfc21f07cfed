// drawer.h — where the simulation meets the renderer.
//
// The Drawer owns the water surface and every template (radius 1..maxRadius, stretch 0..r, one
// set of tracks and one of drop bodies), lets drops place templates through IDrawer, collects
// the rectangles they changed, and once per frame traces exactly those rectangles from the
// background into the frame, in the order they were added.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rain/surface.h"
#include "rain/surface_template.h"
#include "render/drawer_interface.h"
#include "render/pixel_buffer.h"

class Drawer final : public IDrawer {
 public:
  Drawer(int32_t width, int32_t height, int32_t maxRadius);

  int AddDirtyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  uint8_t HeightAt(int32_t x, int32_t y) override { return surface_.HeightAt(x, y); }
  int32_t PlaceTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left,
                        int32_t* top, int32_t* right, int32_t* bottom) override;
  int32_t BlendTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left,
                        int32_t* top, int32_t* right, int32_t* bottom) override;

  // Traces the dirty rectangles from `source` into `destination` and forgets them. With none,
  // nothing is locked. A failed lock propagates and keeps the list.
  void Draw(IPixelBuffer& destination, IPixelBuffer& source);
  void Clear() { surface_.Clear(); }

  const std::vector<SurfaceRect>& dirtyRects() const { return dirtyRects_; }
  Surface& surface() { return surface_; }
  const SurfaceTemplate& Template(int32_t set, int32_t radius, int32_t stretch) const;

 private:
  using TemplateRows = std::vector<std::vector<std::unique_ptr<SurfaceTemplate>>>;
  int32_t Put(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left, int32_t* top,
              int32_t* right, int32_t* bottom, bool blend);

  Surface surface_;
  TemplateRows trackTemplates_;
  TemplateRows dropTemplates_;
  std::vector<SurfaceRect> dirtyRects_;
};
