// averaging_scale.h — scale a 24-bit bitmap to any size by area averaging.
//
// Every destination pixel is the average of the source area it covers, each source pixel
// weighted by the part of it that lies inside (a box filter). Shrinking a large photograph
// therefore never aliases, enlarging gives clean blocks with blended edges, and a uniform
// picture stays exactly uniform. The aspect ratio is not kept: the picture fills the target.
//
// Source and destination are 24-bit, bytes B, G, R; pitches are free.
#pragma once

#include <cstdint>

#include "saver/picture.h"

namespace Graphics {

void ScaleByAveraging(const BitmapView& source, uint8_t* destination, int32_t width,
                      int32_t height, int32_t pitch);

Bitmap ScaleByAveraging(const BitmapView& source, int32_t width, int32_t height);

}  // namespace Graphics
