// lightning_rasterizer.h — adds the bolt's textured triangles onto 32-bit pixels.
//
// Provides RasterizeLightningTriangles: draws a triangle list, textured with white texels whose
// alpha comes from an 8-bit alpha map, in one colour, additively:
//     target = min(255, target + colour x alpha / 255)   per channel, truncating
// It reproduces the software rasteriser of SDL (version 2.26) exactly, pixel for pixel: vertex
// positions truncated to whole pixels and sampled at pixel centres with a top-left fill rule,
// texture coordinates truncated to texels and interpolated across the triangle with truncating
// division, the same blend, and the padding byte of a format without alpha cleared where drawn.
// The difference is the cost: SDL tests every pixel of each triangle's bounding box and divides
// twice per pixel, in a blitter general enough for any format; this walks each row's covered span
// only and steps the texture coordinates with exact incremental division.
// Only 32-bit targets with 8-bit channels at byte positions; other depths are drawn by SDL.
//
// Provides LightningCoverage: the same triangles rasterised once into what they cover, row spans
// of pixels with each pixel's texel alpha, in drawing order. Adding it to a target gives the
// bytes RasterizeLightningTriangles gives, without stepping a triangle again: a bolt stays the
// same for every frame it shows while the picture under it changes, so the view records it once.
// It also keeps exactly the pixels it changes, and puts them back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct LightningRasterTarget {
  uint8_t* pixels;  // pixel (0, 0)
  int32_t pitch;    // bytes per row
  int32_t width;
  int32_t height;
  int32_t red_shift;  // bit position of each 8-bit channel in the 32-bit pixel
  int32_t green_shift;
  int32_t blue_shift;
  bool has_alpha;  // an alpha channel is kept; otherwise the remaining byte is written as 0
};

struct LightningRasterTexture {
  const uint8_t* alpha;  // width x height texel alphas, row 0 at the top
  int32_t width;
  int32_t height;
};

struct LightningRasterVertex {
  float x;
  float y;
  float u;  // 0..1 across the texture's width
  float v;  // 0..1 down its height
};

// True when RasterizeLightningTriangles can draw into a target of this layout.
bool IsLightningRasterFormat(int32_t bytes_per_pixel, uint32_t red_mask, uint32_t green_mask,
                             uint32_t blue_mask);

// `color` is 0x00BBGGRR; every three indices form one triangle.
void RasterizeLightningTriangles(const LightningRasterTarget& target,
                                 const LightningRasterTexture& texture,
                                 std::span<const LightningRasterVertex> vertices,
                                 std::span<const uint16_t> indices, int32_t color);

class LightningCoverage {
 public:
  LightningCoverage() = default;
  // What the triangles cover on a target of this size.
  LightningCoverage(int32_t width, int32_t height, const LightningRasterTexture& texture,
                    std::span<const LightningRasterVertex> vertices,
                    std::span<const uint16_t> indices);

  // Recorded for a target of this size (any pitch); an empty coverage fits none.
  bool Fits(const LightningRasterTarget& target) const {
    return width_ > 0 && target.width == width_ && target.height == height_;
  }
  // Adds the bolt in `color` (0x00BBGGRR) where it covers; nothing on a target it does not fit.
  // With `saved`, every covered pixel is first kept there, in drawing order.
  void AddTo(const LightningRasterTarget& target, int32_t color,
             std::vector<uint32_t>* saved = nullptr) const;
  // Puts back what AddTo kept, last span first: a pixel covered twice was kept once as it was
  // and once with the first add, and the first keeping is the one written last.
  void RestoreFrom(const LightningRasterTarget& target, std::span<const uint32_t> saved) const;

  class Recorder {
   public:
    explicit Recorder(LightningCoverage& coverage) : coverage_(coverage) {}
    uint8_t* Span(int32_t y, int32_t x, int32_t length);  // the span's alphas, to fill in

   private:
    LightningCoverage& coverage_;
  };

 private:
  struct CoveredSpan {
    int32_t y, x, length;
  };
  std::vector<CoveredSpan> spans_;
  std::vector<uint8_t> alphas_;  // every span's, one after the other
  int32_t width_ = 0, height_ = 0;
};
