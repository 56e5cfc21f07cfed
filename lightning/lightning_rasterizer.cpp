#include "lightning/lightning_rasterizer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Below this extent (in fixed units, on every side of a triangle's box) and with a texture of at
// most 256 x 256, every weight and numerator fits 32 bits, whose division is much cheaper.
constexpr int64_t kSmallTriangleExtent = 1024;
constexpr int32_t kSmallTextureSize = 256;

// The top-left rule: pixels on a top or left edge belong to the triangle, others to its
// neighbour, so that shared edges are drawn once.
bool IsTopLeft(const Point& a, const Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// Integer division is the slowest step per row; a floating-point quotient, corrected by at most
// one in either direction, gives the same exact result.
template <typename Int>
Int FloorDiv(Int numerator, Int denominator) {  // denominator > 0
  Int quotient = static_cast<Int>(static_cast<double>(numerator) / static_cast<double>(denominator));
  if (quotient * denominator > numerator) --quotient;
  if ((quotient + 1) * denominator <= numerator) ++quotient;
  return quotient;
}

template <typename Int>
Int CeilDiv(Int numerator, Int denominator) {  // denominator > 0
  return -FloorDiv<Int>(-numerator, denominator);
}

// A value (w0 * a + w1 * b + c) / area along a row, stepped one pixel at a time without
// dividing: quotient and remainder of a non-negative numerator. The step's own quotient and
// remainder are the triangle's, worked out once.
template <typename Int>
struct Step {
  Step(Int step, Int area) : quotient(step / area), remainder(step % area) {}
  Int quotient;
  Int remainder;
};

template <typename Int>
class SteppedQuotient {
 public:
  SteppedQuotient(Int numerator, const Step<Int>& step, Int area)
      : quotient_(FloorDiv<Int>(numerator, area)),
        remainder_(numerator - quotient_ * area),
        step_(step),
        area_(area) {}
  Int value() const { return quotient_; }
  void Advance() {
    // Branch-free: which way the remainder leaves its range changes from pixel to pixel.
    remainder_ += step_.remainder;
    const Int over = remainder_ >= area_;
    const Int under = remainder_ < 0;
    remainder_ += (under - over) * area_;
    quotient_ += step_.quotient + over - under;
  }

 private:
  Int quotient_, remainder_;
  Step<Int> step_;
  Int area_;
};

// What one texel alpha adds to a pixel: the bolt's colour x alpha / 255 in each channel, packed
// at the target's channel positions, for every alpha.
class Blend {
 public:
  Blend(const LightningRasterTarget& target, int32_t color) {
    const auto bgr = static_cast<uint32_t>(color);
    const uint32_t channels[3] = {bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF};
    const int32_t shifts[3] = {target.red_shift, target.green_shift, target.blue_shift};
    uint32_t rgb_mask = 0;
    for (int32_t shift : shifts) rgb_mask |= 0xFFu << shift;
    keep_ = target.has_alpha ? ~0u : rgb_mask;
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
      uint32_t added = 0;
      for (int c = 0; c < 3; ++c)
        added |= (alpha < 255 ? channels[c] * alpha / 255 : channels[c]) << shifts[c];
      added_[alpha] = added;
    }
  }

  // Adds byte by byte, each byte saturating at 255; the alpha byte gets 0 added.
  uint32_t Add(uint32_t pixel, uint8_t alpha) const {
    const uint32_t added = added_[alpha];
#if defined(__SSE2__)
    const __m128i sum = _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(pixel)),
                                      _mm_cvtsi32_si128(static_cast<int>(added)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum)) & keep_;
#else
    const uint32_t low = (pixel & 0x7F7F7F7Fu) + (added & 0x7F7F7F7Fu);
    const uint32_t carry = ((pixel & added) | (low & (pixel ^ added))) & 0x80808080u;
    const uint32_t sum = low ^ ((pixel ^ added) & 0x80808080u);
    return (sum | (carry >> 7) * 0xFFu) & keep_;
#endif
  }

 private:
  uint32_t added_[256];
  uint32_t keep_;  // a format without alpha gets 0 in its spare byte
};

// One triangle, known to be non-degenerate, with positions in fixed point and texel coordinates
// already reduced; [left, right) x [top, bottom) is its pixel box inside the target.
// With `same_columns` every texel column the triangle reaches holds the same values, so the
// texture's u need not be followed (the lightning texture's bar is the same along most of its
// length, and so is every body piece's stretch of it).
template <typename Int, bool same_columns>
void FillTriangle(const LightningRasterTexture& texture, const Point d[3], const Point s[3],
                  int64_t signed_area, int64_t left, int64_t right, int64_t top, int64_t bottom,
                  LightningCoverage::Recorder& record) {
  const bool clockwise = signed_area > 0;
  const Int sign = clockwise ? 1 : -1;
  const Int area = static_cast<Int>(sign * signed_area);
  // Barycentric weights at the first pixel centre and their steps per pixel.
  const int64_t cx = (left << kFixedBits) + 1;
  const int64_t cy = (top << kFixedBits) + 1;
  Int row[3] = {static_cast<Int>(sign * Cross(d[1], d[2], cx, cy)),
                static_cast<Int>(sign * Cross(d[2], d[0], cx, cy)),
                static_cast<Int>(sign * Cross(d[0], d[1], cx, cy))};
  const Int step_x[3] = {static_cast<Int>(sign * ((d[1].y - d[2].y) << kFixedBits)),
                         static_cast<Int>(sign * ((d[2].y - d[0].y) << kFixedBits)),
                         static_cast<Int>(sign * ((d[0].y - d[1].y) << kFixedBits))};
  const Int step_y[3] = {static_cast<Int>(sign * ((d[2].x - d[1].x) << kFixedBits)),
                         static_cast<Int>(sign * ((d[0].x - d[2].x) << kFixedBits)),
                         static_cast<Int>(sign * ((d[1].x - d[0].x) << kFixedBits))};
  const Int bias[3] = {IsTopLeft(d[1], d[2], clockwise) ? 0 : -1,
                       IsTopLeft(d[2], d[0], clockwise) ? 0 : -1,
                       IsTopLeft(d[0], d[1], clockwise) ? 0 : -1};
  const Int su[2] = {static_cast<Int>(s[0].x - s[2].x), static_cast<Int>(s[1].x - s[2].x)};
  const Int sv[2] = {static_cast<Int>(s[0].y - s[2].y), static_cast<Int>(s[1].y - s[2].y)};
  const Step<Int> step_u(step_x[0] * su[0] + step_x[1] * su[1], area);
  const Step<Int> step_v(step_x[0] * sv[0] + step_x[1] * sv[1], area);
  const Int u_base = static_cast<Int>(s[2].x) * area;
  const Int v_base = static_cast<Int>(s[2].y) * area;

  for (int64_t y = top; y < bottom; ++y) {
    // The covered span of this row: every weight (with its bias) non-negative.
    Int first = 0;
    Int last = static_cast<Int>(right - left - 1);
    for (int i = 0; i < 3; ++i) {
      const Int at_left = row[i] + bias[i];
      if (step_x[i] > 0) {
        first = std::max(first, CeilDiv<Int>(-at_left, step_x[i]));
      } else if (step_x[i] < 0) {
        last = std::min(last, FloorDiv<Int>(at_left, -step_x[i]));
      } else if (at_left < 0) {
        last = -1;
      }
    }
    if (first <= last) {
      const Int w0 = row[0] + first * step_x[0];
      const Int w1 = row[1] + first * step_x[1];
      SteppedQuotient<Int> u(w0 * su[0] + w1 * su[1] + u_base, step_u, area);
      SteppedQuotient<Int> v(w0 * sv[0] + w1 * sv[1] + v_base, step_v, area);
      uint8_t* alphas = record.Span(static_cast<int32_t>(y), static_cast<int32_t>(left + first),
                                    static_cast<int32_t>(last - first + 1));
      for (Int x = first; x <= last; ++x, ++alphas) {
        *alphas = same_columns ? texture.alpha[v.value() * texture.width]
                               : texture.alpha[v.value() * texture.width + u.value()];
        if (!same_columns) u.Advance();
        v.Advance();
      }
    }
    for (int i = 0; i < 3; ++i) row[i] += step_y[i];
  }
}

void RecordTriangle(int32_t width, int32_t height, const LightningRasterTexture& texture,
                    int32_t same_columns_below, const LightningRasterVertex* v[3],
                    LightningCoverage::Recorder& record) {
  Point d[3];
  Point s[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = {int64_t{static_cast<int32_t>(v[i]->x)} << kFixedBits,
            int64_t{static_cast<int32_t>(v[i]->y)} << kFixedBits};
    s[i] = {static_cast<int32_t>(v[i]->u * static_cast<float>(texture.width)),
            static_cast<int32_t>(v[i]->v * static_cast<float>(texture.height))};
  }
  const int64_t area = Cross(d[0], d[1], d[2].x, d[2].y);
  if (area == 0) return;

  // Pixels from the smallest vertex position up to, not including, the largest.
  const int64_t min_x = std::min({d[0].x, d[1].x, d[2].x});
  const int64_t max_x = std::max({d[0].x, d[1].x, d[2].x});
  const int64_t min_y = std::min({d[0].y, d[1].y, d[2].y});
  const int64_t max_y = std::max({d[0].y, d[1].y, d[2].y});
  const int64_t left = std::max<int64_t>(min_x >> kFixedBits, 0);
  const int64_t right = std::min<int64_t>(max_x >> kFixedBits, width);
  const int64_t top = std::max<int64_t>(min_y >> kFixedBits, 0);
  const int64_t bottom = std::min<int64_t>(max_y >> kFixedBits, height);
  if (left >= right || top >= bottom) return;

  // Texture coordinates reach up to, not including, the largest one.
  for (int64_t Point::*axis : {&Point::x, &Point::y}) {
    const int64_t low = std::min({s[0].*axis, s[1].*axis, s[2].*axis});
    const int64_t high = std::max({s[0].*axis, s[1].*axis, s[2].*axis});
    if (high > low)
      for (Point& texel : s)
        if (texel.*axis == high) --(texel.*axis);
  }

  const bool small = max_x - min_x <= kSmallTriangleExtent &&
                     max_y - min_y <= kSmallTriangleExtent &&
                     texture.width <= kSmallTextureSize && texture.height <= kSmallTextureSize;
  const bool same_columns = std::max({s[0].x, s[1].x, s[2].x}) < same_columns_below;
  if (small && same_columns)
    FillTriangle<int32_t, true>(texture, d, s, area, left, right, top, bottom, record);
  else if (small)
    FillTriangle<int32_t, false>(texture, d, s, area, left, right, top, bottom, record);
  else
    FillTriangle<int64_t, false>(texture, d, s, area, left, right, top, bottom, record);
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

LightningCoverage::LightningCoverage(int32_t width, int32_t height,
                                     const LightningRasterTexture& texture,
                                     std::span<const LightningRasterVertex> vertices,
                                     std::span<const uint16_t> indices)
    : width_(width), height_(height) {
  // Columns 0 .. same_columns_below - 1 of the texture are all equal to column 0.
  int32_t same_columns_below = 1;
  while (same_columns_below < texture.width) {
    bool same = true;
    for (int32_t row = 0; row < texture.height && same; ++row) {
      const uint8_t* texels = texture.alpha + static_cast<size_t>(row) * texture.width;
      same = texels[same_columns_below] == texels[0];
    }
    if (!same) break;
    ++same_columns_below;
  }
  Recorder record(*this);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const LightningRasterVertex* triangle[3] = {&vertices[indices[i]], &vertices[indices[i + 1]],
                                                &vertices[indices[i + 2]]};
    RecordTriangle(width, height, texture, same_columns_below, triangle, record);
  }
}

uint8_t* LightningCoverage::Recorder::Span(int32_t y, int32_t x, int32_t length) {
  coverage_.spans_.push_back({y, x, length});
  const size_t at = coverage_.alphas_.size();
  coverage_.alphas_.resize(at + static_cast<size_t>(length));
  return coverage_.alphas_.data() + at;
}

void LightningCoverage::AddTo(const LightningRasterTarget& target, int32_t color,
                              std::vector<uint32_t>* saved) const {
  if (!Fits(target)) return;
  const Blend blend(target, color);
  const uint8_t* alpha = alphas_.data();
  uint32_t* keep = nullptr;
  if (saved != nullptr) {
    saved->resize(alphas_.size());
    keep = saved->data();
  }
  for (const CoveredSpan& span : spans_) {
    uint8_t* out = target.pixels + static_cast<ptrdiff_t>(span.y) * target.pitch + span.x * 4;
    for (int32_t i = 0; i < span.length; ++i, out += 4, ++alpha) {
      uint32_t pixel;
      std::memcpy(&pixel, out, 4);
      if (keep != nullptr) *keep++ = pixel;
      pixel = blend.Add(pixel, *alpha);
      std::memcpy(out, &pixel, 4);
    }
  }
}

void LightningCoverage::RestoreFrom(const LightningRasterTarget& target,
                                    std::span<const uint32_t> saved) const {
  if (!Fits(target) || saved.size() != alphas_.size()) return;
  const uint32_t* kept = saved.data() + saved.size();
  for (auto span = spans_.rbegin(); span != spans_.rend(); ++span) {
    kept -= span->length;
    std::memcpy(target.pixels + static_cast<ptrdiff_t>(span->y) * target.pitch + span->x * 4, kept,
                static_cast<size_t>(span->length) * 4);
  }
}

void RasterizeLightningTriangles(const LightningRasterTarget& target,
                                 const LightningRasterTexture& texture,
                                 std::span<const LightningRasterVertex> vertices,
                                 std::span<const uint16_t> indices, int32_t color) {
  LightningCoverage(target.width, target.height, texture, vertices, indices).AddTo(target, color);
}
