/*
 * Holds the canvas's out-of-line operations: bilinear sampling, supersampled shape filling, the
 * polygon, segment and rounded-rectangle tests that shapes are built from, and PNG output through
 * stb_image_write. Fill ties them together: a coverage function such as InPolygon or InRoundedRect
 * is asked at 16 points in each pixel, the paint is asked once at the pixel centre, and the result
 * is blended over the pixel's current colour, so each fill lands on top of the ones before it.
 */
#include "tools/artwork/canvas.h"

#include <cstdint>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Artwork {

Rgba Canvas::Sample(double x, double y) const {
  // The 0.5 shift moves into pixel-centre coordinates: Sample(1.0, 0.5) gives x 0.5 and y 0, an
  // even mix of pixels 0 and 1 in row 0, while points past an edge repeat the edge pixel.
  x = std::clamp(x - 0.5, 0.0, width_ - 1.0);
  y = std::clamp(y - 0.5, 0.0, height_ - 1.0);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const double fx = x - x0, fy = y - y0;
  return Mix(Mix(At(x0, y0), At(x1, y0), fx), Mix(At(x0, y1), At(x1, y1), fx), fy);
}

void Canvas::Fill(const Coverage& inside, const Paint& paint) {
  constexpr int kGrid = 4;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kGrid; ++sy)
        for (int sx = 0; sx < kGrid; ++sx)
          hits += inside({x + (sx + 0.5) / kGrid, y + (sy + 0.5) / kGrid});
      if (hits == 0) continue;
      Rgba colour = paint({x + 0.5, y + 0.5});
      // Coverage scales the paint's alpha: 6 hits out of 16 keep 0.375 of it, which softens the
      // edges.
      colour.a *= static_cast<double>(hits) / (kGrid * kGrid);
      // Blending over the current pixel, not replacing it, is what lets later fills stack on
      // earlier ones.
      At(x, y) = Over(colour, At(x, y));
    }
}

bool InPolygon(Point p, const std::vector<Point>& corners) {
  bool inside = false;
  for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const Point a = corners[i], b = corners[j];
    // Counts crossings of a ray towards +x; the straddle test skips horizontal edges, so b.y - a.y
    // is never zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool InRoundedRect(Point p, double left, double top, double right, double bottom, double radius) {
  // The nearest point of the rectangle shrunk by the radius; only near a corner is p farther than
  // radius from it, e.g. a 0..10 square with radius 2 rejects (0.5, 0.5), which is 2.12 from (2,
  // 2).
  const double cx = std::clamp(p.x, left + radius, right - radius);
  const double cy = std::clamp(p.y, top + radius, bottom - radius);
  return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom &&
         InCircle(p, {cx, cy}, radius);
}

bool WritePng(const Canvas& canvas, const char* path) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(canvas.Width()) * canvas.Height() * 4);
  auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const Rgba& c = canvas.At(x, y);
      // Alpha runs 0..1 and is scaled to a byte; the colour channels are already on the 0..255
      // scale.
      bytes.insert(bytes.end(), {byte(c.r), byte(c.g), byte(c.b), byte(c.a * 255)});
    }
  return stbi_write_png(path, canvas.Width(), canvas.Height(), 4, bytes.data(),
                        canvas.Width() * 4) != 0;
}

}  // namespace Artwork
