// canvas.h — a small anti-aliased painter for the generated artwork.
//
// Provides:
//   Rgba, Mix(), Over()         colours with straight alpha and their blending
//   Canvas                      width x height colours, row 0 at the top
//   Canvas::Fill(coverage, colour)
//                               paints every pixel with the colour function, weighted by the
//                               share of a 4 x 4 grid of samples that the coverage function
//                               accepts: edges come out smooth at any size
//   shape helpers               InCircle, InPolygon, NearSegment, InRoundedRect
//
// Geometry is in pixels with (0, 0) the top-left corner of the first pixel; a pixel's centre is
// (x + 0.5, y + 0.5).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Artwork {

struct Point {
  double x, y;
};

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // 0..255, alpha 0..1
};

inline Rgba Mix(Rgba p, Rgba q, double t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
          p.a + (q.a - p.a) * t};
}

// `top` over `bottom`, both with straight alpha.
inline Rgba Over(Rgba top, Rgba bottom) {
  const double a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return {};
  auto channel = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b), a};
}

using Coverage = std::function<bool(Point)>;
using Paint = std::function<Rgba(Point)>;

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {}) : width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * height, fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Rgba& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Bilinear read with the edges clamped.
  Rgba Sample(double x, double y) const;

  void Fill(const Coverage& inside, const Paint& paint);
  void Fill(const Coverage& inside, Rgba colour) {
    Fill(inside, [colour](Point) { return colour; });
  }

 private:
  int width_, height_;
  std::vector<Rgba> pixels_;
};

inline bool InCircle(Point p, Point centre, double radius) {
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  return dx * dx + dy * dy <= radius * radius;
}

bool InPolygon(Point p, const std::vector<Point>& corners);  // even-odd rule
double DistanceToSegment(Point p, Point a, Point b);
inline bool NearSegment(Point p, Point a, Point b, double halfWidth) {
  return DistanceToSegment(p, a, b) <= halfWidth;
}
bool InRoundedRect(Point p, double left, double top, double right, double bottom, double radius);

// Writes the canvas as a PNG with alpha; false when the file cannot be written.
bool WritePng(const Canvas& canvas, const char* path);

}  // namespace Artwork
