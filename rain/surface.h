// surface.h — the water on the glass: one SurfacePoint per screen pixel.
//
// The field changes only when a template is placed or blended onto it and is emptied only as a
// whole. Placement clips to the surface; the rectangle written is what the caller reports as
// dirty ({0, 0, 0, 0} when nothing landed inside). RenderRect hands one dirty rectangle,
// clipped, to the tracer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/page_memory.h"
#include "rain/surface_template.h"
#include "render/surface_records.h"

class Surface {
 public:
  Surface(int32_t width, int32_t height);
  virtual ~Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  void Clear();
  uint8_t HeightAt(int32_t x, int32_t y) const { return points_[y * width_ + x].height; }
  void PlaceTemplate(int32_t x, int32_t y, const SurfaceTemplate& pattern, SurfaceRect* out);
  void BlendTemplate(int32_t x, int32_t y, const SurfaceTemplate& pattern, SurfaceRect* out);
  void RenderRect(const SurfaceRect& rect, SurfaceDesc* destination, SurfaceDesc* source);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  SurfacePoint* points() { return points_.get(); }
  const SurfacePoint& At(int32_t x, int32_t y) const { return points_[y * width_ + x]; }

 protected:
  virtual void TraceRect(int32_t left, int32_t top, int32_t right, int32_t bottom, SurfacePoint* first,
                         SurfaceDesc* destination, SurfaceDesc* source);

 private:
  enum class Mode { kPlace, kBlend };
  void Put(int32_t x, int32_t y, const SurfaceTemplate& pattern, SurfaceRect* out, Mode mode);

  int32_t width_;
  int32_t height_;
  PageArray<SurfacePoint> points_;  // read at scattered rows every frame: on huge pages
};
