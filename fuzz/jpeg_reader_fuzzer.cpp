// Reads any bytes as a JPEG picture through the saver's decoder: header, pixel limit, EXIF
// orientation, colour forms, scale choice and the row placement. The decoder must neither fault
// nor take memory beyond what the pixel limit allows; what it returns must be a whole bitmap
// within the limit, turned upright.
//
// The last byte of the input chooses the screen to cover (0: the picture's own size), so the
// scale choice is explored with the rest; libjpeg ignores bytes after the end of the picture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "saver/jpeg_image.h"

namespace {
constexpr int64_t kMaximumPixels = 1 << 16;  // keeps every run short and small
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  const int32_t cover = data[size - 1] & 0x3F;
  try {
    const Graphics::Bitmap bitmap = JPEG::Decode(file, {cover, cover, kMaximumPixels});
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        int64_t(bitmap.width) * bitmap.height > kMaximumPixels ||
        bitmap.pixels.size() != size_t(bitmap.pitch) * size_t(bitmap.height)) {
      std::abort();
    }
  } catch (const Graphics::Error&) {
  }
  std::fclose(file);
  return 0;
}
