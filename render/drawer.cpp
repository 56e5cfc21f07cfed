/*
 * Builds every template once at construction, serves drops' placement requests through the shared
 * Put helper, and replays the collected dirty rectangles each frame. Put looks a template up with
 * Template, lets the surface place or blend it, and copies the written bounds to the caller's
 * out-parameters. AddDirtyRect appends to dirtyRects_, and Draw renders the whole list under both
 * buffer locks, then empties it.
 */
#include "render/drawer.h"

#include <algorithm>
#include <utility>

namespace {
template <typename T>
std::vector<std::vector<std::unique_ptr<SurfaceTemplate>>> MakeTemplates(int32_t maxRadius) {
  // Row r - 1 holds radius r with stretches 0..r, so r + 1 templates; radius 3 gets four.
  std::vector<std::vector<std::unique_ptr<SurfaceTemplate>>> rows(static_cast<size_t>(maxRadius));
  for (int32_t r = 1; r <= maxRadius; ++r) {
    for (int32_t b = 0; b <= r; ++b) {
      auto pattern = std::make_unique<T>(r, b);
      pattern->Generate();
      rows[r - 1].push_back(std::move(pattern));
    }
  }
  return rows;
}
}  // namespace

Drawer::Drawer(int32_t width, int32_t height, int32_t maxRadius)
    : surface_(width, height),
      trackTemplates_(MakeTemplates<TrackTemplate>(maxRadius)),
      dropTemplates_(MakeTemplates<DropTemplate>(maxRadius)) {}

int Drawer::AddDirtyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Differences in 64 bits: corners far apart must not wrap into a "thin" rectangle.
  if (int64_t{x2} - x1 <= 0 || int64_t{y2} - y1 <= 0) return 0;
  // Stored in the record's left, bottom, right, top order, and y grows downward, so bottom is the
  // larger y: corners (5, 9) and (2, 3) become {2, 9, 5, 3}.
  dirtyRects_.push_back(SurfaceRect{x1, y2, x2, y1});
  return static_cast<int>(dirtyRects_.size());
}

const SurfaceTemplate& Drawer::Template(int32_t set, int32_t radius, int32_t stretch) const {
  // Stretch 7 at radius 3 clamps to 3, the row's last entry; radius is not clamped and must lie in
  // 1..maxRadius. Any set other than kTrackTemplates picks drop bodies.
  stretch = std::clamp(stretch, 0, radius);
  const TemplateRows& rows = set == kTrackTemplates ? trackTemplates_ : dropTemplates_;
  return *rows[radius - 1][stretch];
}

int32_t Drawer::Put(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left, int32_t* top,
                    int32_t* right, int32_t* bottom, bool blend) {
  const SurfaceTemplate& pattern = Template(set, radius, stretch);
  SurfaceRect out;
  if (blend)
    surface_.BlendTemplate(x, y, pattern, &out);
  else
    surface_.PlaceTemplate(x, y, pattern, &out);
  *left = out.left;
  *top = out.top;
  *right = out.right;
  *bottom = out.bottom;
  return out.right;
}

int32_t Drawer::PlaceTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left,
                              int32_t* top, int32_t* right, int32_t* bottom) {
  return Put(x, y, radius, stretch, set, left, top, right, bottom, false);
}

int32_t Drawer::BlendTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left,
                              int32_t* top, int32_t* right, int32_t* bottom) {
  return Put(x, y, radius, stretch, set, left, top, right, bottom, true);
}

void Drawer::Draw(IPixelBuffer& destination, IPixelBuffer& source) {
  if (dirtyRects_.empty()) return;
  {
    PixelLock destinationLock(destination);
    PixelLock sourceLock(source);  // released first, then the destination
    SurfaceDesc dest = destinationLock.desc();
    SurfaceDesc src = sourceLock.desc();
    for (const SurfaceRect& rect : dirtyRects_) surface_.RenderRect(rect, &dest, &src);
  }
  // Reached only when both locks and every render returned, so a thrown lock failure keeps the
  // rectangles for the next Draw.
  dirtyRects_.clear();
}
