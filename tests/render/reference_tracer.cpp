/*
 * Computes the tracer's output step by step so that the production tracer can be compared with it.
 * tracer_init turns the three channel masks into right-aligned masks and shifts. trace then writes
 * the file-scope geometry for one rectangle and runs two passes over it: refract copies each wet
 * point's pixel from where its normal points, and filter smooths or darkens the result in place.
 * The lighting step and the track jitter read switches, and the jitter advances the shared Seed
 * through random, so switches and Seed must be set before trace, and each call overwrites the last
 * call's globals.
 */
#include "tests/render/reference_tracer.h"

namespace reference {

Switches switches;
uint32_t Seed = 0;

namespace {
// Geometry of the rectangle being traced, written by trace and read by both passes; SurfaceWidth
// and SurfaceHeight hold the source size less one.
int32_t Left, Top, Width, Height, LineDelta, SourceX, SourceY, SurfacePitch, SurfaceWidth, SurfaceHeight;
uint8_t* SourceLFB;
uint8_t* DestStartLFB;
uint32_t RBitShift, GBitShift, BBitShift, RBitMask, GBitMask, BBitMask;
uint8_t PointHeight;

// Little-endian, byte by byte, for 1 to 4 bytes, whatever the host's byte order.
uint32_t ReadPixel(const uint8_t* at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return v;
}

void WritePixel(uint8_t* at, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The lighting step: the light reflected about the normal in the z-x and z-y planes, the z of
// the direction with those two projections looked up in the COSNTABLE.
int32_t N_zx_x, N_zx_z, N_zy_y, N_zy_z, SquareLen, VectorLen, LightAngle_s_zx, LightAngle_c_zx, LightAngle_s_zy,
    LightAngle_c_zy, Refr_x, Refr_y, Refr_z;
int32_t R_zx_x, R_zx_z, R_zy_y, R_zy_z;

// Binary search that keeps low * low <= v < high * high; for any v below 1 it returns 0.
int32_t floor_sqrt(int32_t v) {
  int32_t low = 0, high = 46341;  // high * high > INT32_MAX
  while (high - low > 1) {
    const int32_t middle = (low + high) / 2;
    if (static_cast<int64_t>(middle) * middle <= v) low = middle;
    else high = middle;
  }
  return low;
}

// Scales (a, z) to length 64: floor_sqrt(SquareLen * 4096) is 64 times the length, so a = 0, z =
// 64 gives VectorLen 4096 and outputs 0 and 64. A zero vector yields 0x7FFFFFFF in both outputs,
// which light checks for.
void unit_projection(int32_t a, int32_t z, int32_t* out_a, int32_t* out_z) {
  SquareLen = a * a + z * z;
  if (SquareLen == 0) {
    *out_a = *out_z = 0x7FFFFFFF;
    return;
  }
  VectorLen = floor_sqrt(SquareLen * 4096);  // in 64ths
  *out_a = a * 4096 / VectorLen;
  *out_z = z * 4096 / VectorLen;
}

// Adds cosntable[Refr_z + 64] * intensity >> 16 to each channel, where Refr_z is the z of the
// reflected light scaled into -64..64, so the index stays within 0..128.
uint32_t light(uint32_t pixel, const SurfacePoint* point, int32_t intensity) {
  if (switches.cosntable == nullptr) return pixel;
  unit_projection(point->normal_x, point->normal_z, &N_zx_x, &N_zx_z);
  unit_projection(point->normal_y, point->normal_z, &N_zy_y, &N_zy_z);
  if (N_zx_x == 0x7FFFFFFF || N_zy_y == 0x7FFFFFFF) {
    Refr_z = 0;
  } else {
    // Cosine and sine of the angle between normal and light in each plane, taken as the dot and
    // cross products of two 64-scaled vectors and shifted back to 64ths.
    LightAngle_c_zx = (N_zx_x * switches.L_zx_x + N_zx_z * switches.L_zx_z) >> 6;
    LightAngle_s_zx = (N_zx_x * switches.L_zx_z - N_zx_z * switches.L_zx_x) >> 6;
    LightAngle_c_zy = (N_zy_y * switches.L_zy_y + N_zy_z * switches.L_zy_z) >> 6;
    LightAngle_s_zy = (N_zy_y * switches.L_zy_z - N_zy_z * switches.L_zy_y) >> 6;
    // Rotating the normal by that angle gives the reflected direction in each plane; with switches
    // L_zx and L_zy both (0, 64) and a flat normal (0, 64), the cosine is 64, the sine 0, and R_zx
    // = R_zy = (0, 64).
    R_zx_x = (N_zx_x * LightAngle_c_zx + N_zx_z * LightAngle_s_zx) >> 6;
    R_zx_z = (N_zx_z * LightAngle_c_zx - N_zx_x * LightAngle_s_zx) >> 6;
    R_zy_y = (N_zy_y * LightAngle_c_zy + N_zy_z * LightAngle_s_zy) >> 6;
    R_zy_z = (N_zy_z * LightAngle_c_zy - N_zy_y * LightAngle_s_zy) >> 6;
    // The two plane directions are combined into one 3-D vector; the flat example gives (0, 0,
    // 4096) with length 4096, so Refr_z becomes 64 and index 128 is read.
    Refr_x = R_zx_x * R_zy_z;
    Refr_y = R_zy_y * R_zx_z;
    Refr_z = R_zx_z * R_zy_z;
    SquareLen = Refr_x * Refr_x + Refr_y * Refr_y + Refr_z * Refr_z;
    if (SquareLen == 0) {
      Refr_z = 0;
    } else {
      VectorLen = floor_sqrt(SquareLen);
      Refr_z = Refr_z * 64 / VectorLen;
    }
  }
  const int32_t add =
      static_cast<int32_t>(static_cast<uint32_t>(switches.cosntable[Refr_z + 64]) * static_cast<uint32_t>(intensity)) >> 16;
  // With nothing to add, the pixel is returned as read; otherwise bits outside the three channel
  // masks are dropped from the result.
  if (add == 0) return pixel;
  const uint32_t shifts[3] = {RBitShift, GBitShift, BBitShift};
  const uint32_t masks[3] = {RBitMask, GBitMask, BBitMask};
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    int64_t c = static_cast<int64_t>((pixel >> shifts[k]) & masks[k]) + add;
    // Each channel saturates at its mask; for example, a 5-bit red of 0 plus 40 becomes 31.
    if (c > masks[k]) c = masks[k];
    if (c < 0) c = 0;
    out |= static_cast<uint32_t>(c) << shifts[k];
  }
  return out;
}

// Negative values map to (size - 1) + v % size and large ones to v % size: with size 8, -1 gives
// 6, -8 gives 7 and 8 gives 0.
int32_t WrapInto(int32_t v, int32_t size) {
  if (v < 0) return (size - 1) + (v % size);
  if (v >= size) return v % size;
  return v;
}

void refract(SurfacePoint* points, int32_t surface_width, int32_t surface_height, SurfaceDesc* destination,
             int bytes) {
  // The caller passes points already offset to the rectangle's top-left, matching DestStartLFB.
  uint8_t* dest = DestStartLFB;
  SurfacePoint* point = points;
  for (int32_t row = 0; row < Height; ++row) {
    uint8_t* rowStart = dest;
    for (int32_t column = 0; column < Width; ++column) {
      const uint8_t h = point->height;
      // Dry points (height 0) leave the destination pixel unchanged.
      if (h != 0) {
        // Wrap-around arithmetic: the subtraction and product unsigned, -2^31 / -1 giving -2^31.
        const int32_t d = static_cast<int32_t>((static_cast<uint32_t>(switches.distance_to_desktop) - h) * 4096u);
        const int32_t nz = point->normal_z;
        int32_t t;
        // nz 0 uses t = INT32_MAX, and nz -1 negates as unsigned so that d = -2^31 gives -2^31
        // instead of a trapping division.
        if (nz == 0) t = 0x7FFFFFFF;
        else if (nz == -1) t = static_cast<int32_t>(0u - static_cast<uint32_t>(d));
        else t = d / nz;
        // The offset (t * n) >> 12 rounds down: with distance 8, height 2 and nz 64, t = 6 * 4096
        // / 64 = 384, so nx 16 moves one column and nx -10 moves -1.
        SourceX = (static_cast<int32_t>(static_cast<uint32_t>(t) * static_cast<uint32_t>(int32_t{point->normal_x})) >> 12) + Left;
        SourceY = (static_cast<int32_t>(static_cast<uint32_t>(t) * static_cast<uint32_t>(int32_t{point->normal_y})) >> 12) + Top;
        // With tracks on, each track point (height 1) moves one column left, right or not at all,
        // drawing once from Seed in raster order.
        if (h == 1 && switches.tracks != 0) SourceX += static_cast<int32_t>(random(3)) - 1;
        SourceX = WrapInto(SourceX, surface_width);
        SourceY = WrapInto(SourceY, surface_height);
        uint32_t pixel = ReadPixel(SourceLFB + SourceY * SurfacePitch + SourceX * bytes, bytes);
        // Lighting needs channels (16 bpp and up), the switch at exactly 1 and a point that is not
        // a track; the intensity is 40 at 16 bpp and 220 above.
        if (bytes > 1 && switches.lighting == 1 && h != 1) pixel = light(pixel, point, bytes == 2 ? 40 : 220);
        WritePixel(dest, bytes, pixel);
      }
      dest += bytes;
      point += 1;
      Left += 1;
    }
    // LineDelta skips the points outside the rectangle, so point reaches the same column on the
    // next row; Left and Top follow the point's surface coordinates.
    dest = rowStart + destination->Pitch;
    point += LineDelta;
    Left -= Width;
    Top += 1;
  }
}

uint32_t channel(uint32_t pixel, uint32_t shift, uint32_t mask) { return (pixel >> shift) & mask; }

// Second pass over the same rectangle, working on what refract wrote; points on the outer row or
// column are never changed, because inside requires 1 <= x < width - 1.
void filter(SurfacePoint* points, int bytes, bool anti_alias, int32_t left, int32_t top) {
  uint8_t* dest = DestStartLFB;
  SurfacePoint* point = points;
  for (int32_t row = 0; row < Height; ++row) {
    uint8_t* rowStart = dest;
    for (int32_t column = 0; column < Width; ++column) {
      const int32_t x = left + column, y = top + row;
      const uint8_t h = point->height;
      const bool inside = 1 <= x && x < SurfaceWidth && 1 <= y && y < SurfaceHeight;
      // Anti-aliasing averages each wet point with its eight neighbours, the centre weighted 8 of
      // 16; the pass runs in place in raster order, so the neighbours above and to the left
      // already hold filtered values.
      if (anti_alias && h != 0) {
        PointHeight = h;
        if (inside) {
          const uint8_t* n[8] = {dest - SurfacePitch - bytes, dest - SurfacePitch, dest - SurfacePitch + bytes,
                                 dest + bytes, dest + SurfacePitch + bytes, dest + SurfacePitch,
                                 dest + SurfacePitch - bytes, dest - bytes};
          const uint32_t shifts[3] = {RBitShift, GBitShift, BBitShift};
          const uint32_t masks[3] = {RBitMask, GBitMask, BBitMask};
          const uint32_t c = ReadPixel(dest, bytes);
          uint32_t out = 0;
          for (int k = 0; k < 3; ++k) {
            uint32_t s = 8 * channel(c, shifts[k], masks[k]);
            for (const uint8_t* p : n) s += channel(ReadPixel(p, bytes), shifts[k], masks[k]);
            // Tracks are also darkened to 15/16: a uniform 5-bit red of 31 sums to 496, times 15
            // >> 4 gives 465, and >> 4 gives 29.
            if (PointHeight == 1) s = (s * 15) >> 4;
            out |= (s >> 4) << shifts[k];
          }
          WritePixel(dest, bytes, out);
        }
      } else if (!anti_alias && h == 1 && inside) {
        const uint32_t c = ReadPixel(dest, bytes);
        const uint32_t r = (channel(c, RBitShift, RBitMask) * 15) >> 4;
        const uint32_t g = (channel(c, GBitShift, GBitMask) * 15) >> 4;
        const uint32_t b = (channel(c, BBitShift, BBitMask) * 15) >> 4;
        WritePixel(dest, bytes, (r << RBitShift) | (g << GBitShift) | (b << BBitShift));
      }
      dest += bytes;
      point += 1;
    }
    dest = rowStart + SurfacePitch;
    point += LineDelta;
  }
}

// Index of the lowest set bit, for example 11 for 0xF800; an empty mask gives 0.
uint32_t shift_of(uint32_t mask) {
  if (mask == 0) return 0;
  uint32_t s = 0;
  while (!(mask & (1u << s))) ++s;
  return s;
}
}  // namespace

// Adds a constant to Seed, squares it in 64 bits and XORs the two halves into the new Seed, then
// returns Seed % n; n must not be 0.
uint32_t random(uint32_t n) {
  Seed = Seed + 0xD32489CFu;
  const uint64_t sq = static_cast<uint64_t>(Seed) * static_cast<uint64_t>(Seed);
  Seed = static_cast<uint32_t>(sq & 0xFFFFFFFFu) ^ static_cast<uint32_t>(sq >> 32);
  return Seed % n;
}

// Must run before trace, which reads all six values; 0xF800 gives shift 11 and mask 0x1F.
void tracer_init(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask) {
  RBitShift = shift_of(red_mask);
  GBitShift = shift_of(green_mask);
  BBitShift = shift_of(blue_mask);
  RBitMask = red_mask >> RBitShift;
  GBitMask = green_mask >> GBitShift;
  BBitMask = blue_mask >> BBitShift;
}

void trace(int32_t left, int32_t top, int32_t right, int32_t bottom, SurfacePoint* points, int32_t surface_width,
           int32_t surface_height, SurfaceDesc* destination, SurfaceDesc* source) {
  int bytes;
  switch (destination->BPP) {
    case 8: bytes = 1; break;
    case 16: bytes = 2; break;
    case 24: bytes = 3; break;
    case 32: bytes = 4; break;
    // Depths other than 8, 16, 24 and 32 return before anything is written.
    default: return;
  }
  Left = left;
  Top = top;
  // Right and bottom are inclusive, so a one-pixel rectangle has Width and Height 1.
  Width = right - left + 1;
  Height = bottom - top + 1;
  SourceLFB = source->LFB;
  SurfacePitch = source->Pitch;
  DestStartLFB = destination->LFB + top * destination->Pitch + left * bytes;
  LineDelta = surface_width - Width;
  SurfaceWidth = source->SurfWidth - 1;
  SurfaceHeight = source->SurfHeight - 1;
  refract(points, surface_width, surface_height, destination, bytes);
  // At 8 bpp there are no channel masks, so only refraction runs.
  if (bytes > 1) filter(points, bytes, switches.anti_alias != 0, left, top);
}

}  // namespace reference
