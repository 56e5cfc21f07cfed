// tracer.h — refraction tracer: draws the background picture through the water.
//
// For every wet point of a rectangle of the water surface, the tracer computes the background
// pixel the water bends into view there and writes it to the frame being built. Dry points are
// left alone, so the frame must already hold the plain picture wherever the glass is dry.
//
// USAGE
//   TracerStartUp(rmask, gmask, bmask);   // once, with the frame surface's channel masks
//   _trace(left, top, right, bottom, &points[top * w + left], w, h, &dest, &src);
//
//   Rectangles are inclusive and already clipped to the surface. Destination and source are
//   locked buffers of the surface's size with the same Pitch. BPP 8, 16, 24, 32 are drawn; any
//   other BPP draws nothing. After the refraction pass of a 16, 24 or 32 bpp rectangle, the
//   anti-aliasing pass (or, with it off, the track-darkening pass) runs over the same rectangle.
//
// ARITHMETIC
//   32-bit integers with wrap-around; displacement in 1/4096 pixel; the offset of a point of
//   height h and normal (nx, ny, nz) is ((d / nz) * n{x,y}) >> 12 with d = (distance - h) * 4096.
//   Source coordinates wrap into the picture (-1 -> W - 2, W -> 0), so no read leaves it.
//
// STATE
//   The switches and module variables below are the module's working state: one call at a
//   time, not re-entrant. `Seed`, the state of the track jitter, runs on across calls.
//
// LIGHTING
//   The lighting step (`_tracer_light16`, `_tracer_light24`) is handed every drop-body pixel
//   (height 2 and more) while `_tracer_lighting` is exactly 1. The built-in steps give each bead
//   a specular highlight: the light (`L_zx_*`, `L_zy_*`, its projections on the z-x and z-y
//   planes) is reflected about the point's normal, and the closer the reflection comes to the
//   viewer's axis z, the more light is added to every channel, saturating:
//     add = (COSNTABLE[Refr_z + 64] * I) >> 16,  I = 40 at 16 bpp, 220 at 24 and 32 bpp.
//   The passes inline the built-in steps (each normal's table entry is kept in a small cache); a
//   different step can be installed and the passes then call it for each drop-body pixel (it
//   must not draw from the jitter generator, whose state the pass holds while it runs).
#pragma once

#include <cstdint>

#include "render/surface_records.h"

extern "C" {

using TracerLightStep = uint32_t (*)(uint32_t pixel, const SurfacePoint* point);

// Switches and parameters.
extern int32_t _tracer_distance_to_desktop;  // 500 until start-up sets 8
extern int32_t _tracer_anti_alias;
extern int32_t _tracer_tracks;
extern int32_t _tracer_lighting;
extern const int32_t* _tracer_cosntable;
extern TracerLightStep _tracer_light16;
extern TracerLightStep _tracer_light24;
// Direction towards the light, projected on the z-x and z-y planes, each unit length x 64 (or
// all 0: no light). Set through TracerSetLight, which keeps them in that range.
extern int32_t L_zx_x, L_zx_z, L_zy_y, L_zy_z;

// Working state of the call in progress (and of the last call afterwards).
extern int32_t Left, Top, Width, Height, LineDelta;
extern int32_t SourceX, SourceY;
extern uint8_t* SourceLFB;
extern int32_t SurfacePitch;
extern uint8_t* DestStartLFB;
extern int32_t SurfaceWidth, SurfaceHeight;  // source size - 1
extern uint32_t BitShifts;                   // bytes: BBitShift, GBitShift, RBitShift, 0
extern uint32_t RBitMask, GBitMask, BBitMask;
extern uint8_t PointHeight;
extern uint32_t Seed;

void _tracer_init(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
void _trace(int32_t left, int32_t top, int32_t right, int32_t bottom, SurfacePoint* points,
            int32_t surface_width, int32_t surface_height, SurfaceDesc* destination, SurfaceDesc* source);

// The built-in lighting steps: light16 for 16 bpp (I = 40), light24 for 24 and 32 bpp (I = 220).
uint32_t light16(uint32_t pixel, const SurfacePoint* point);
uint32_t light24(uint32_t pixel, const SurfacePoint* point);

}  // extern "C"

namespace tracer {
// Track jitter generator over `Seed`: 0..n-1, n >= 1. Independent of the process-wide source.
uint32_t random(uint32_t n);
}  // namespace tracer

// The 129 entries of the lighting table, (|i - 64| / 64)^20 in 16.16, generated from that rule.
const int32_t* CosnTable();

// The light the water is lit by: up and to the left, in front of the glass, 50 degrees off the
// glass's axis in both planes (chosen by looking at frames). Directions are in the frame of the
// points' normals, whose x and y lean towards a bead's crown: this light catches the upper-left
// rim of every bead of radius 3 and more, a few pixels of it, and leaves the rest of the water,
// the flat tops included, as it was.
struct LightDirection {
  int8_t x, y, z;  // towards the light; y grows downward
};
inline constexpr LightDirection kLightDirection{-6, -6, 5};
// Sets L_zx_* and L_zy_* from a direction of any length; one with no extent in either plane (x
// and z both 0, or y and z both 0) sets them all to 0, which leaves the water unlit.
void TracerSetLight(LightDirection towards_light);

// Tracer start-up: table, switches at their values in use, the light, the pixel format of the
// frame surface.
void TracerStartUp(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
