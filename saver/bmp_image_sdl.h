// bmp_image_sdl.h — BMP pictures loaded with SDL_LoadBMP_RW (uncompressed, RLE4, RLE8,
// bit-fields; 1 to 32 bits per pixel; Windows and OS/2 headers) and delivered as 24-bit bitmaps.
//
// Before SDL sees a file, its header's width and height are read here and checked against the
// pixel limit, so that a few bytes claiming a huge picture never make SDL allocate for it.
// Files are opened as picture_file.h opens them: a FIFO or device is refused, not waited on.
//
// Any failure to load a file (missing, not a regular file, not a bitmap, too large) raises
// BMP::Image::FileNotFoundError; failure to load bitmap bytes held in memory (the program's
// resources) raises ResourceNotFoundError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "saver/picture.h"

struct SDL_RWops;

namespace BMP {

class Image : public Graphics::IImage {
 public:
  class FileNotFoundError : public Graphics::FileNotFoundError {
   public:
    FileNotFoundError() : Graphics::FileNotFoundError("BMP image file not found") {}
  };
  class ResourceNotFoundError : public BasicError {
   public:
    ResourceNotFoundError() : BasicError("BMP image resource not found") {}
  };

  explicit Image(const std::string& path,
                 int64_t maximumPixels = Graphics::kMaximumPicturePixels);
  // The bytes of a .bmp file held in memory, such as the program's resources.
  Image(const void* bytes, size_t size, int64_t maximumPixels = Graphics::kMaximumPicturePixels);
  // A bitmap resource of the program by name ("IDB_LIGHTNING_TEXTURE").
  static Image FromResource(std::string_view name);

  int32_t GetWidth() const override { return bitmap_.width; }
  int32_t GetHeight() const override { return bitmap_.height; }
  Graphics::BitmapView GetBitmap() const override { return bitmap_.view(); }

 private:
  Graphics::Bitmap bitmap_;
};

// Reads the header at the source's position and puts the position back: true when it gives a
// width and height SDL accepts whose product is within maximumPixels.
bool HeaderWithinLimit(SDL_RWops* source, int64_t maximumPixels);

}  // namespace BMP
