/*
 * Scales a 24-bit picture with a box filter in two passes. Spans splits each axis into, for every
 * destination pixel, a first source pixel and the weights of the source pixels after it. Each
 * source row that is needed is scaled across once into floats and cached. Each destination row
 * then sums its weighted cached rows and rounds the result into the buffer.
 */
#include "saver/averaging_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Graphics {
namespace {

// The source pixels one destination pixel covers along one axis, with their weights (sum 1).
struct Span {
  int32_t first = 0;
  std::vector<double> weights;
};

std::vector<Span> Spans(int32_t sourceSize, int32_t targetSize) {
  std::vector<Span> spans(targetSize);
  // Example: 5 source pixels to 2 gives scale 2.5, so destination pixel 1 covers [2.5, 5). That is
  // source 2 at weight 0.5/2.5 = 0.2, and sources 3 and 4 at 0.4 each.
  const double scale = double(sourceSize) / targetSize;
  for (int32_t i = 0; i < targetSize; ++i) {
    const double begin = i * scale;
    const double end = (i + 1) * scale;
    Span& span = spans[i];
    // The clamp stops rounding from putting first past the last source pixel.
    span.first = std::min(int32_t(begin), sourceSize - 1);
    for (int32_t s = span.first; s < sourceSize && s < end; ++s) {
      const double covered = std::min(end, double(s + 1)) - std::max(begin, double(s));
      if (covered > 0) span.weights.push_back(covered / scale);
    }
    // Falls back to the single pixel at first with full weight, so no span is ever empty.
    if (span.weights.empty()) span.weights.push_back(1.0);
  }
  return spans;
}

}  // namespace

void ScaleByAveraging(const BitmapView& source, uint8_t* destination, int32_t width,
                      int32_t height, int32_t pitch) {
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return;
  const std::vector<Span> columns = Spans(source.width, width);
  const std::vector<Span> rows = Spans(source.height, height);

  // Source rows scaled across, kept for the destination rows that share them.
  std::vector<std::vector<float>> scaledRows(source.height);
  // An empty row means not yet scaled, or already released.
  auto scaledRow = [&](int32_t y) -> const std::vector<float>& {
    std::vector<float>& row = scaledRows[y];
    if (!row.empty()) return row;
    row.assign(size_t(width) * 3, 0.0f);
    const uint8_t* in = source.pixels + size_t(source.pitch) * y;
    for (int32_t x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      const Span& span = columns[x];
      for (size_t k = 0; k < span.weights.size(); ++k) {
        const uint8_t* pixel = in + size_t(span.first + k) * 3;
        for (int c = 0; c < 3; ++c) sum[c] += span.weights[k] * pixel[c];
      }
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = float(sum[c]);
    }
    return row;
  };

  int32_t released = 0;  // rows before this one are no longer needed
  std::vector<double> sum(size_t(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const Span& span = rows[y];
    // Spans' first rows never decrease, so rows above the current first are never read again and
    // their memory is given back.
    for (; released < span.first; ++released) std::vector<float>().swap(scaledRows[released]);
    std::fill(sum.begin(), sum.end(), 0.0);
    for (size_t k = 0; k < span.weights.size(); ++k) {
      const std::vector<float>& row = scaledRow(span.first + int32_t(k));
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += span.weights[k] * row[i];
    }
    uint8_t* out = destination + size_t(pitch) * y;
    for (size_t i = 0; i < sum.size(); ++i) {
      // Rounds to nearest, then clamps to 0..255 before narrowing to a byte.
      out[i] = uint8_t(std::clamp(std::lround(sum[i]), 0L, 255L));
    }
  }
}

Bitmap ScaleByAveraging(const BitmapView& source, int32_t width, int32_t height) {
  Bitmap scaled(width, height);
  ScaleByAveraging(source, scaled.pixels.data(), width, height, scaled.pitch);
  return scaled;
}

}  // namespace Graphics
