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
#pragma once

#include <cstdint>
#include <span>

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
