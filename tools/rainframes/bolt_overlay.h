// bolt_overlay.h — a lightning bolt over a frame of the rain, as the saver shows it.
//
// Provides DrawBolt: grows a bolt with the real generator, from the top of the frame down to its
// bottom, and draws it with the real lightning view (mesh, texture and additive blend) into the
// picture given. The bolt's random draws come from their own seed, and the process's random
// source is left as it was, so the rain runs on the same as without the bolt.
#pragma once

#include <cstdint>

#include "tools/rainframes/rain_scene.h"

struct BoltOptions {
  uint32_t seed = 1;
  int32_t startX = -1;           // < 0: drawn from the seed, as a strike picks its column
  int32_t color = 0x00FFFFFF;    // 0x00BBGGRR
};

// Throws std::runtime_error when SDL cannot draw into the picture.
void DrawBolt(Picture& frame, const BoltOptions& options);
