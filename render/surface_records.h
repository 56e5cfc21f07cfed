// surface_records.h — the records shared by the water, the tracer and the drawer.
//
// Byte layouts are fixed: the tracer walks SurfacePoint with a stride of 4 and reads
// SurfaceDesc as five int32. Fixed-point scales used across the renderer and the simulation:
//   drop positions, speeds, radii ... 1/256 pixel      (kPixelScale)
//   template lattice .............. 1/1024            (kLatticeScale)
//   normals ....................... x 64              (kNormalScale)
//   tracer displacement ........... 1/4096            (kDisplacementScale)
//   COSNTABLE entries ............. 16.16             (kCosnScale)
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kPixelScale = 256;
inline constexpr int32_t kLatticeScale = 1024;
inline constexpr int32_t kNormalScale = 64;
inline constexpr int32_t kDisplacementScale = 4096;
inline constexpr int32_t kCosnScale = 65536;

// One point of the water height field.
struct SurfacePoint {
  uint8_t height;   // 0 dry, 1 track, 2.. drop water in surface pixels
  int8_t normal_x;  // unit normal x 64
  int8_t normal_y;  // y grows downward
  int8_t normal_z;  // 64 flat; 1 on a track point
};
static_assert(sizeof(SurfacePoint) == 4, "SurfacePoint is a 4-byte record");

// A rectangle, all bounds inclusive, y growing downward. Field order is part of the record.
struct SurfaceRect {
  int32_t left;
  int32_t bottom;
  int32_t right;
  int32_t top;
  friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};
static_assert(sizeof(SurfaceRect) == 16, "SurfaceRect is four int32");

// One locked pixel buffer as the tracer sees it: four int32 and the address of pixel (0, 0).
// On a 32-bit target that is five int32; on a 64-bit one the address takes its natural 8 bytes.
struct SurfaceDesc {
  int32_t BPP;         // 8, 16, 24 or 32
  int32_t Pitch;       // bytes from one row to the next
  int32_t SurfWidth;   // pixels
  int32_t SurfHeight;  // pixels
  uint8_t* LFB;        // pixel (0, 0)
};
static_assert(offsetof(SurfaceDesc, BPP) == 0 && offsetof(SurfaceDesc, Pitch) == 4 &&
              offsetof(SurfaceDesc, SurfWidth) == 8 && offsetof(SurfaceDesc, SurfHeight) == 12 &&
              offsetof(SurfaceDesc, LFB) == 16, "SurfaceDesc field order");
static_assert(sizeof(SurfaceDesc) == 4 * sizeof(int32_t) + sizeof(void*),
              "SurfaceDesc is four int32 and an address (five int32 on a 32-bit target)");
