// reference_tracer.h — the tracer written plainly, line by line from its description, with no
// tables, packing or shortcuts. The production tracer must match it byte for byte; the
// benchmarks measure against it.
#pragma once

#include <cstdint>

#include "render/surface_records.h"

namespace reference {

struct Switches {
  int32_t distance_to_desktop = 8;
  int32_t anti_alias = 1;
  int32_t tracks = 1;
  int32_t lighting = 1;
  const int32_t* cosntable = nullptr;      // the lighting step's table; lighting needs one
  int32_t L_zx_x = 0, L_zx_z = 0, L_zy_y = 0, L_zy_z = 0;  // the light, projected, unit x 64
};

void tracer_init(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
void trace(int32_t left, int32_t top, int32_t right, int32_t bottom, SurfacePoint* points, int32_t surface_width,
           int32_t surface_height, SurfaceDesc* destination, SurfaceDesc* source);
uint32_t random(uint32_t n);

extern Switches switches;
extern uint32_t Seed;

}  // namespace reference
