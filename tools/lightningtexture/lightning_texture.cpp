#include "tools/lightningtexture/lightning_texture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCoreCentre = (kLightningCoreTop + kLightningCoreBottom) / 2.0;
constexpr double kCoreHalfHeight = (kLightningCoreBottom - kLightningCoreTop) / 2.0;
// The bar is straight up to here and ends in a half disc that reaches the tip column.
constexpr double kTipCentre = kLightningTipColumn - kCoreHalfHeight;
constexpr double kGlowPeak = 65.0;
constexpr double kGlowReach = 26.0;

// Distance in texels from (x, y) to the core: the bar with its rounded tip.
double DistanceToCore(int x, int y) {
  const double dy = std::max(0.0, std::abs(y - kCoreCentre) - kCoreHalfHeight);
  if (x <= kTipCentre) return dy;
  return std::max(0.0, std::hypot(x - kTipCentre, y - kCoreCentre) - kCoreHalfHeight);
}

double Alpha(double distance) {
  if (distance <= 0.0) return 255.0;
  // The core's edge is one texel soft; then the glow dies away quadratically.
  if (distance < 1.0) return 255.0 + (kGlowPeak - 255.0) * distance;
  if (distance >= kGlowReach + 1.0) return 0.0;
  const double fall = (kGlowReach + 1.0 - distance) / kGlowReach;
  return kGlowPeak * fall * fall;
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> LightningTextureAlpha() {
  std::vector<uint8_t> alpha(kLightningTextureWidth * kLightningTextureHeight);
  for (int y = 0; y < kLightningTextureHeight; ++y)
    for (int x = 0; x < kLightningTextureWidth; ++x)
      alpha[y * kLightningTextureWidth + x] =
          static_cast<uint8_t>(std::lround(Alpha(DistanceToCore(x, y))));
  return alpha;
}

std::vector<uint8_t> EncodeRle8Bitmap(const std::vector<uint8_t>& pixels, int width, int height) {
  // Runs of one value as (count, value); every row ends with (0, 0), the picture with (0, 1).
  std::vector<uint8_t> rle;
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = &pixels[static_cast<size_t>(y) * width];
    for (int x = 0; x < width;) {
      int run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      rle.push_back(static_cast<uint8_t>(run));
      rle.push_back(row[x]);
      x += run;
    }
    rle.push_back(0);
    rle.push_back(y == 0 ? 1 : 0);
  }

  constexpr uint32_t kFileHeaderSize = 14;
  constexpr uint32_t kInfoHeaderSize = 40;
  constexpr uint32_t kPaletteSize = 256 * 4;
  constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
  constexpr uint32_t kRle8 = 1;
  constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi

  std::vector<uint8_t> file;
  file.push_back('B');
  file.push_back('M');
  Put32(file, kPixelOffset + static_cast<uint32_t>(rle.size()));
  Put32(file, 0);
  Put32(file, kPixelOffset);
  Put32(file, kInfoHeaderSize);
  Put32(file, static_cast<uint32_t>(width));
  Put32(file, static_cast<uint32_t>(height));  // positive: rows bottom-up
  Put16(file, 1);
  Put16(file, 8);
  Put32(file, kRle8);
  Put32(file, static_cast<uint32_t>(rle.size()));
  Put32(file, kPixelsPerMetre);
  Put32(file, kPixelsPerMetre);
  Put32(file, 256);
  Put32(file, 0);
  for (uint32_t grey = 0; grey < 256; ++grey) {
    for (int channel = 0; channel < 3; ++channel) file.push_back(static_cast<uint8_t>(grey));
    file.push_back(0);
  }
  file.insert(file.end(), rle.begin(), rle.end());
  return file;
}
