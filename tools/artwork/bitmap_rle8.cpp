// The title picture's file: 256 colours found by median cut, pixels RLE8-compressed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "tools/artwork/artwork.h"

namespace Artwork {
namespace {

using Colour = std::array<int, 3>;

// Splits the box with the widest channel range at its median until there are `count` boxes;
// each box's mean is one palette entry.
std::vector<Colour> MedianCut(std::vector<Colour> colours, size_t count) {
  // A box holds the colours it covers and, after Measure, the channel with the widest spread
  // together with that spread.
  struct Box {
    std::vector<Colour> members;
    int channel = 0, range = 0;
    void Measure() {
      // Starting at -1 lets the first channel win even when every spread is 0, so channel is
      // always set.
      range = -1;
      for (int c = 0; c < 3; ++c) {
        const auto [lo, hi] = std::minmax_element(
            members.begin(), members.end(), [c](auto& p, auto& q) { return p[c] < q[c]; });
        if ((*hi)[c] - (*lo)[c] > range) range = (*hi)[c] - (*lo)[c], channel = c;
      }
    }
  };
  std::vector<Box> boxes(1);
  boxes[0].members = std::move(colours);
  boxes[0].Measure();
  while (boxes.size() < count) {
    // The score is range times log2 of member count plus one, so a crowded box beats a sparse one:
    // range 50 with 7 members scores 150, range 100 with 1 member scores 100.
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](auto& p, auto& q) {
      return p.range * std::log2(p.members.size() + 1.0) < q.range * std::log2(q.members.size() + 1.0);
    });
    // When the best box has range 0, every box holds one repeated colour, so splitting further
    // gains nothing.
    if (widest->range <= 0) break;
    Box& box = *widest;
    const int c = box.channel;
    // After sorting on the widest channel the lower half stays in box and the half from index size
    // / 2 on moves to the new box; 5 members split into 2 and 3.
    std::sort(box.members.begin(), box.members.end(), [c](auto& p, auto& q) { return p[c] < q[c]; });
    Box upper;
    upper.members.assign(box.members.begin() + box.members.size() / 2, box.members.end());
    box.members.resize(box.members.size() / 2);
    box.Measure();
    upper.Measure();
    boxes.push_back(std::move(upper));
  }
  std::vector<Colour> palette;
  for (const Box& box : boxes) {
    Colour sum{};
    for (const Colour& p : box.members)
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
    // A rounded integer mean: a sum of 5 over 2 members gives (5 + 1) / 2 = 3.
    for (int& s : sum) s = (s + static_cast<int>(box.members.size()) / 2) / static_cast<int>(box.members.size());
    palette.push_back(sum);
  }
  // If splitting stopped early, the palette is padded with black up to count entries.
  palette.resize(count, Colour{0, 0, 0});
  return palette;
}

// Linear search for the least squared RGB distance; on a tie the earlier entry wins.
uint8_t Nearest(const std::vector<Colour>& palette, const Colour& p) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) distance += (palette[i][c] - p[c]) * (palette[i][c] - p[c]);
    if (distance < bestDistance) bestDistance = distance, best = i;
  }
  return static_cast<uint8_t>(best);
}

// One row: runs of two or more equal pixels as (count, index); other stretches of three or more
// pixels as absolute runs (0, count, indices, padded to a 16-bit boundary).
void EncodeRow(const uint8_t* row, int width, std::vector<uint8_t>& out) {
  auto runAt = [&](int x) {
    int run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
    return run;
  };
  for (int x = 0; x < width;) {
    const int run = runAt(x);
    if (run >= 2) {
      out.insert(out.end(), {static_cast<uint8_t>(run), row[x]});
      x += run;
      continue;
    }
    int literal = 1;
    while (x + literal < width && literal < 255 && runAt(x + literal) < 2) ++literal;
    // Absolute mode needs at least 3 pixels, so 1 or 2 lone pixels become runs of count 1: the row
    // 5 5 5 7 8 9 9 gives (3,5) (1,7) (1,8) (2,9).
    if (literal < 3) {
      for (int i = 0; i < literal; ++i) out.insert(out.end(), {1, row[x + i]});
    } else {
      out.insert(out.end(), {0, static_cast<uint8_t>(literal)});
      out.insert(out.end(), row + x, row + x + literal);
      // Absolute data must end on a 16-bit boundary, so an odd count gets a zero byte.
      if (literal % 2) out.push_back(0);
    }
    x += literal;
  }
}

// Little-endian, the byte order of every bitmap header field.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.insert(out.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeRle8Bitmap(const Canvas& canvas) {
  const int width = canvas.Width(), height = canvas.Height();
  std::vector<Colour> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba& p = canvas.At(x, y);
      auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
      colours.push_back({byte(p.r), byte(p.g), byte(p.b)});
    }
  const std::vector<Colour> palette = MedianCut(colours, 256);
  std::vector<uint8_t> indices;
  for (const Colour& p : colours) indices.push_back(Nearest(palette, p));

  std::vector<uint8_t> rle;
  // A positive height in the header means the first stored row is the bottom one.
  for (int y = height - 1; y >= 0; --y) {  // rows bottom-up
    EncodeRow(&indices[static_cast<size_t>(y) * width], width, rle);
    rle.insert(rle.end(), {0, static_cast<uint8_t>(y == 0 ? 1 : 0)});  // end of line / bitmap
  }

  constexpr uint32_t kHeaders = 14 + 40;
  // Pixel data starts after the 14-byte file header, the 40-byte info header and 256 four-byte
  // palette entries: 54 + 1024 = 1078.
  constexpr uint32_t kPixelOffset = kHeaders + 256 * 4;
  constexpr uint32_t kRle8 = 1;
  constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dpi
  std::vector<uint8_t> file{'B', 'M'};
  Put32(file, kPixelOffset + static_cast<uint32_t>(rle.size()));
  Put32(file, 0);
  Put32(file, kPixelOffset);
  Put32(file, 40);
  Put32(file, static_cast<uint32_t>(width));
  Put32(file, static_cast<uint32_t>(height));
  Put16(file, 1);
  Put16(file, 8);
  // Compression 1 is RLE8, which goes with the 8 bits per pixel above.
  Put32(file, kRle8);
  Put32(file, static_cast<uint32_t>(rle.size()));
  Put32(file, kPixelsPerMetre);
  Put32(file, kPixelsPerMetre);
  Put32(file, 256);
  Put32(file, 0);
  // Each palette entry is stored as blue, green, red and a zero byte.
  for (const Colour& p : palette)
    file.insert(file.end(), {static_cast<uint8_t>(p[2]), static_cast<uint8_t>(p[1]),
                             static_cast<uint8_t>(p[0]), 0});
  file.insert(file.end(), rle.begin(), rle.end());
  return file;
}

}  // namespace Artwork
