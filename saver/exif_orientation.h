// exif_orientation.h — the one EXIF tag the saver reads: Orientation (0x0112).
//
// Cameras store a picture as the sensor saw it and write in the EXIF block how to turn it for
// showing. ReadExifOrientation takes the payload of a JPEG APP1 marker ("Exif\0\0", then a TIFF
// header and the first image directory) and returns 1 to 8:
//
//   1 as stored   2 mirrored left-right   3 turned 180°   4 mirrored top-bottom
//   5 transposed (mirrored about the top-left to bottom-right diagonal)
//   6 turned 90° clockwise   7 transversed (the other diagonal)   8 turned 90° anticlockwise
//
// Every offset and count in the block is checked against its length before it is used; a block
// that is not EXIF, is cut short, points outside itself, or holds a value outside 1 to 8 gives 1,
// so a damaged or hostile block shows the picture as stored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace JPEG {

int32_t ReadExifOrientation(const uint8_t* app1, size_t size);

}  // namespace JPEG
