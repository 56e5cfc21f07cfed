#include "lightning/lightning_rasterizer.h"

#include <algorithm>
#include <cstring>

namespace {

// Positions carry one fractional bit, so that pixel centres lie on whole numbers.
constexpr int kFixedBits = 1;

struct Point {
  int64_t x;
  int64_t y;
};

int64_t Cross(const Point& a, const Point& b, int64_t cx, int64_t cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// The top-left rule: pixels on a top or left edge belong to the triangle, others to its
// neighbour, so that shared edges are drawn once.
bool IsTopLeft(const Point& a, const Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t FloorDiv(int64_t numerator, int64_t denominator) {  // denominator > 0
  const int64_t quotient = numerator / denominator;
  return quotient * denominator > numerator ? quotient - 1 : quotient;
}

int64_t CeilDiv(int64_t numerator, int64_t denominator) {  // denominator > 0
  return -FloorDiv(-numerator, denominator);
}

// A value (w0 * a + w1 * b + c) / area along a row, stepped one pixel at a time without
// dividing: quotient and remainder of a non-negative numerator.
class SteppedQuotient {
 public:
  SteppedQuotient(int64_t numerator, int64_t step, int64_t area)
      : quotient_(numerator / area),
        remainder_(numerator % area),
        step_quotient_(step / area),
        step_remainder_(step % area),
        area_(area) {}
  int64_t value() const { return quotient_; }
  void Step() {
    quotient_ += step_quotient_;
    remainder_ += step_remainder_;
    if (remainder_ >= area_) {
      remainder_ -= area_;
      ++quotient_;
    } else if (remainder_ < 0) {
      remainder_ += area_;
      --quotient_;
    }
  }

 private:
  int64_t quotient_, remainder_, step_quotient_, step_remainder_, area_;
};

struct Blend {
  uint32_t red, green, blue;  // the bolt's channels
  const LightningRasterTarget& target;

  uint32_t Add(uint32_t pixel, uint32_t alpha) const {
    const auto channel = [&](uint32_t color, int32_t shift) {
      const uint32_t added = alpha < 255 ? color * alpha / 255 : color;
      return std::min<uint32_t>(255, (pixel >> shift & 0xFF) + added) << shift;
    };
    uint32_t result = channel(red, target.red_shift) | channel(green, target.green_shift) |
                      channel(blue, target.blue_shift);
    if (target.has_alpha) {
      const uint32_t rgb_mask = 0xFFu << target.red_shift | 0xFFu << target.green_shift |
                                0xFFu << target.blue_shift;
      result |= pixel & ~rgb_mask;
    }
    return result;
  }
};

void DrawTriangle(const LightningRasterTarget& target, const LightningRasterTexture& texture,
                  const LightningRasterVertex* v[3], const Blend& blend) {
  Point d[3];
  Point s[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = {int64_t{static_cast<int32_t>(v[i]->x)} << kFixedBits,
            int64_t{static_cast<int32_t>(v[i]->y)} << kFixedBits};
    s[i] = {static_cast<int32_t>(v[i]->u * static_cast<float>(texture.width)),
            static_cast<int32_t>(v[i]->v * static_cast<float>(texture.height))};
  }
  int64_t area = Cross(d[0], d[1], d[2].x, d[2].y);
  if (area == 0) return;

  // Pixels from the smallest vertex position up to, not including, the largest.
  const int64_t min_x = std::min({d[0].x, d[1].x, d[2].x}) >> kFixedBits;
  const int64_t max_x = std::max({d[0].x, d[1].x, d[2].x}) >> kFixedBits;
  const int64_t min_y = std::min({d[0].y, d[1].y, d[2].y}) >> kFixedBits;
  const int64_t max_y = std::max({d[0].y, d[1].y, d[2].y}) >> kFixedBits;
  const int64_t left = std::max<int64_t>(min_x, 0);
  const int64_t right = std::min<int64_t>(max_x, target.width);
  const int64_t top = std::max<int64_t>(min_y, 0);
  const int64_t bottom = std::min<int64_t>(max_y, target.height);
  if (left >= right || top >= bottom) return;

  // Texture coordinates reach up to, not including, the largest one.
  for (int64_t Point::*axis : {&Point::x, &Point::y}) {
    const int64_t low = std::min({s[0].*axis, s[1].*axis, s[2].*axis});
    const int64_t high = std::max({s[0].*axis, s[1].*axis, s[2].*axis});
    if (high > low)
      for (Point& texel : s)
        if (texel.*axis == high) --(texel.*axis);
  }

  const bool clockwise = area > 0;
  const int64_t sign = clockwise ? 1 : -1;
  area *= sign;
  // Barycentric weights at the first pixel centre and their steps per pixel.
  const int64_t cx = (left << kFixedBits) + 1;
  const int64_t cy = (top << kFixedBits) + 1;
  int64_t row[3] = {sign * Cross(d[1], d[2], cx, cy), sign * Cross(d[2], d[0], cx, cy),
                    sign * Cross(d[0], d[1], cx, cy)};
  const int64_t step_x[3] = {sign * ((d[1].y - d[2].y) << kFixedBits),
                             sign * ((d[2].y - d[0].y) << kFixedBits),
                             sign * ((d[0].y - d[1].y) << kFixedBits)};
  const int64_t step_y[3] = {sign * ((d[2].x - d[1].x) << kFixedBits),
                             sign * ((d[0].x - d[2].x) << kFixedBits),
                             sign * ((d[1].x - d[0].x) << kFixedBits)};
  const int64_t bias[3] = {IsTopLeft(d[1], d[2], clockwise) ? 0 : -1,
                           IsTopLeft(d[2], d[0], clockwise) ? 0 : -1,
                           IsTopLeft(d[0], d[1], clockwise) ? 0 : -1};
  const int64_t su[2] = {s[0].x - s[2].x, s[1].x - s[2].x};
  const int64_t sv[2] = {s[0].y - s[2].y, s[1].y - s[2].y};
  const int64_t step_u = step_x[0] * su[0] + step_x[1] * su[1];
  const int64_t step_v = step_x[0] * sv[0] + step_x[1] * sv[1];

  for (int64_t y = top; y < bottom; ++y) {
    // The covered span of this row: every weight (with its bias) non-negative.
    int64_t first = 0;
    int64_t last = right - left - 1;
    for (int i = 0; i < 3; ++i) {
      const int64_t at_left = row[i] + bias[i];
      if (step_x[i] > 0) {
        first = std::max(first, CeilDiv(-at_left, step_x[i]));
      } else if (step_x[i] < 0) {
        last = std::min(last, FloorDiv(at_left, -step_x[i]));
      } else if (at_left < 0) {
        last = -1;
      }
    }
    if (first <= last) {
      const int64_t w0 = row[0] + first * step_x[0];
      const int64_t w1 = row[1] + first * step_x[1];
      SteppedQuotient u(w0 * su[0] + w1 * su[1] + s[2].x * area, step_u, area);
      SteppedQuotient v(w0 * sv[0] + w1 * sv[1] + s[2].y * area, step_v, area);
      uint8_t* out = target.pixels + y * target.pitch + (left + first) * 4;
      for (int64_t x = first; x <= last; ++x, out += 4) {
        const uint8_t alpha = texture.alpha[v.value() * texture.width + u.value()];
        uint32_t pixel;
        std::memcpy(&pixel, out, 4);
        pixel = blend.Add(pixel, alpha);
        std::memcpy(out, &pixel, 4);
        u.Step();
        v.Step();
      }
    }
    for (int i = 0; i < 3; ++i) row[i] += step_y[i];
  }
}

}  // namespace

bool IsLightningRasterFormat(int32_t bytes_per_pixel, uint32_t red_mask, uint32_t green_mask,
                             uint32_t blue_mask) {
  const auto byte_channel = [](uint32_t mask) {
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
  };
  return bytes_per_pixel == 4 && byte_channel(red_mask) && byte_channel(green_mask) &&
         byte_channel(blue_mask);
}

void RasterizeLightningTriangles(const LightningRasterTarget& target,
                                 const LightningRasterTexture& texture,
                                 std::span<const LightningRasterVertex> vertices,
                                 std::span<const uint16_t> indices, int32_t color) {
  const auto bgr = static_cast<uint32_t>(color);
  const Blend blend{bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF, target};
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const LightningRasterVertex* triangle[3] = {&vertices[indices[i]], &vertices[indices[i + 1]],
                                                &vertices[indices[i + 2]]};
    DrawTriangle(target, texture, triangle, blend);
  }
}
