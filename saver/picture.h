// picture.h — background pictures: loaded images, the picture checks, and the errors.
//
//   Graphics::IImage      a loaded picture as a device-independent bitmap (BitmapView)
//   Graphics::Bitmap      an owned bitmap: 24 bits per pixel, top-down, bytes B, G, R,
//                         rows padded to a multiple of 4 bytes
//   PictureExtension      the last three characters of a path in upper case
//   PictureRequest        what a reader is asked for: the size the picture must still cover
//                         (a JPEG may be decoded at a reduced scale down to it) and the most
//                         pixels a picture may have (kMaximumPicturePixels)
//   LoadPicture           BMP::Image for "...BMP", JPEG::Image for every other name
//   IsSupportedPicture    what the background page accepts: BMP files that start with "BM",
//                         JPG files whose JPEG header reads; either within the pixel limit
//
// Errors: Graphics::Error ("JPEG library error: ..."), Graphics::FileNotFoundError with the
// BMP and JPEG kinds in their image classes. A picture larger than the limit raises its kind's
// FileNotFoundError before any pixel memory is taken, as a missing one does: the saver shows the
// same message for both, and the remedy (remove it from the list) is the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"

namespace Graphics {

class Error : public BasicError {
 public:
  using BasicError::BasicError;
};

class FileNotFoundError : public Error {
 public:
  using Error::Error;
};

struct BitmapView {
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;  // bytes per row
  const uint8_t* pixels = nullptr;
};

struct Bitmap {
  Bitmap() = default;
  Bitmap(int32_t w, int32_t h) : width(w), height(h), pitch((w * 3 + 3) & ~3), pixels(size_t(pitch) * h) {}
  BitmapView view() const { return {width, height, pitch, pixels.data()}; }
  uint8_t* row(int32_t y) { return pixels.data() + size_t(pitch) * y; }

  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  std::vector<uint8_t> pixels;
};

// 16384 x 16384: above any camera's picture, below what one process can hold as a bitmap.
inline constexpr int64_t kMaximumPicturePixels = int64_t(1) << 28;

struct PictureRequest {
  int32_t coverWidth = 0;  // 0 (either): the picture's own size
  int32_t coverHeight = 0;
  int64_t maximumPixels = kMaximumPicturePixels;
};

class IImage {
 public:
  virtual ~IImage() = default;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual BitmapView GetBitmap() const = 0;
};

}  // namespace Graphics

std::string PictureExtension(const std::string& path);
std::unique_ptr<Graphics::IImage> LoadPicture(const std::string& path,
                                              const Graphics::PictureRequest& request = {});
bool IsSupportedPicture(const std::string& path);
