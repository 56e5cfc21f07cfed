// picture.h — background pictures: loaded images, the picture checks, and the errors.
//
//   Graphics::IImage      a loaded picture as a device-independent bitmap (BitmapView)
//   Graphics::Bitmap      an owned bitmap: 24 bits per pixel, top-down, bytes B, G, R,
//                         rows padded to a multiple of 4 bytes
//   PictureExtension      the last three characters of a path in upper case
//   LoadPicture           BMP::Image for "...BMP", JPEG::Image for every other name
//   IsSupportedPicture    what the background page accepts: BMP files that start with "BM",
//                         JPG files whose JPEG header reads
//
// Errors: Graphics::Error ("JPEG library error: ..."), Graphics::FileNotFoundError with the
// BMP and JPEG kinds in their image classes.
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

class IImage {
 public:
  virtual ~IImage() = default;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual BitmapView GetBitmap() const = 0;
};

}  // namespace Graphics

std::string PictureExtension(const std::string& path);
std::unique_ptr<Graphics::IImage> LoadPicture(const std::string& path);
bool IsSupportedPicture(const std::string& path);
