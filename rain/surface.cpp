/*
 * Stores the water as one SurfacePoint per pixel, row by row, and writes templates into it.
 * PlaceTemplate and BlendTemplate share Put, which clips the template's rectangle to the field,
 * reports it through out and hands the overlapping window to the template's copy or blend routine.
 * RenderRect clips a dirty rectangle and passes it to the tracer through the overridable
 * TraceRect.
 */
#include "rain/surface.h"

#include <algorithm>
#include <cstring>

#include "render/tracer.h"

Surface::Surface(int32_t width, int32_t height)
    : width_(width), height_(height), points_(MakePageArray<SurfacePoint>(static_cast<size_t>(width) * height)) {}

void Surface::Clear() { std::memset(points_.get(), 0, sizeof(SurfacePoint) * static_cast<size_t>(width_) * height_); }

void Surface::PlaceTemplate(int32_t x, int32_t y, const SurfaceTemplate& pattern, SurfaceRect* out) {
  Put(x, y, pattern, out, Mode::kPlace);
}

void Surface::BlendTemplate(int32_t x, int32_t y, const SurfaceTemplate& pattern, SurfaceRect* out) {
  Put(x, y, pattern, out, Mode::kBlend);
}

void Surface::Put(int32_t x, int32_t y, const SurfaceTemplate& pattern, SurfaceRect* out, Mode mode) {
  const SurfaceRect placed = pattern.PlacementRect(x, y);
  // A template with left -3 and width 8 is clipped to columns 0 to 4. srcX then becomes 3, so the
  // template's first three columns are skipped.
  SurfaceRect clipped{std::max(placed.left, 0), std::min(placed.bottom, height_ - 1),
                      std::min(placed.right, width_ - 1), std::max(placed.top, 0)};
  // The template lies wholly outside the field, so nothing is written and the reported rectangle
  // is all zeros.
  if (clipped.right < clipped.left || clipped.bottom < clipped.top) {
    *out = SurfaceRect{0, 0, 0, 0};
    return;
  }
  *out = clipped;
  const int32_t columns = clipped.right - clipped.left + 1;
  const int32_t rows = clipped.bottom - clipped.top + 1;
  const int32_t srcX = clipped.left - placed.left;
  const int32_t srcY = clipped.top - placed.top;
  SurfacePoint* dest = &points_[clipped.top * width_ + clipped.left];
  if (mode == Mode::kPlace)
    pattern.CopyTo(srcX, srcY, columns, rows, dest, clipped.left, clipped.top, width_, height_);
  else
    pattern.BlendInto(srcX, srcY, columns, rows, dest, width_);
}

void Surface::RenderRect(const SurfaceRect& rect, SurfaceDesc* destination, SurfaceDesc* source) {
  // A rectangle wholly outside is dropped. Otherwise each side is clamped, and the tracer gets a
  // pointer to the top-left point.
  if (rect.left > width_ - 1 || rect.top > height_ - 1 || rect.right < 0 || rect.bottom < 0) return;
  const int32_t left = std::max(rect.left, 0);
  const int32_t top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.right, width_ - 1);
  const int32_t bottom = std::min(rect.bottom, height_ - 1);
  TraceRect(left, top, right, bottom, &points_[top * width_ + left], destination, source);
}

void Surface::TraceRect(int32_t left, int32_t top, int32_t right, int32_t bottom, SurfacePoint* first,
                        SurfaceDesc* destination, SurfaceDesc* source) {
  _trace(left, top, right, bottom, first, width_, height_, destination, source);
}
