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
//   The lighting step (`_tracer_light16`, `_tracer_light24`) is handed every non-track pixel
//   while `_tracer_lighting` is exactly 1. The water is unlit: the installed steps return the
//   pixel unchanged, and the passes skip the call while they are installed. A different step can
//   be installed; the passes then call it.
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

// The unlit lighting steps: return the pixel unchanged.
uint32_t light16(uint32_t pixel, const SurfacePoint* point);
uint32_t light24(uint32_t pixel, const SurfacePoint* point);

}  // extern "C"

namespace tracer {
// Track jitter generator over `Seed`: 0..n-1, n >= 1. Independent of the process-wide source.
uint32_t random(uint32_t n);
}  // namespace tracer

// The 129 entries of the lighting table, (|i - 64| / 64)^20 in 16.16, generated from that rule.
const int32_t* CosnTable();

// Tracer start-up: table, switches at their values in use, pixel format of the frame surface.
void TracerStartUp(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
