// Reads any bytes as a BMP picture by the saver's path: the header check against the pixel
// limit, SDL's loader for every depth and compression, the conversion to a 24-bit bitmap.
// Nothing may fault, and nothing may allocate for more pixels than the limit allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "saver/bmp_image_sdl.h"

namespace {
constexpr int64_t kMaximumPixels = 1 << 16;  // keeps every run short and small
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const BMP::Image image(data, size, kMaximumPixels);
    const Graphics::BitmapView bitmap = image.GetBitmap();
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        int64_t(bitmap.width) * bitmap.height > kMaximumPixels) {
      std::abort();
    }
  } catch (const BasicError&) {
  }
  return 0;
}
