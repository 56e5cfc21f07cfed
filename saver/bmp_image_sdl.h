// bmp_image_sdl.h — BMP pictures loaded with SDL_LoadBMP_RW (uncompressed, RLE4, RLE8,
// bit-fields; 1 to 32 bits per pixel) and delivered as 24-bit bitmaps.
//
// Any failure to load a file (missing, not a bitmap) raises BMP::Image::FileNotFoundError;
// failure to load bitmap bytes of the program's resources raises ResourceNotFoundError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "saver/picture.h"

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

  explicit Image(const std::string& path);
  // The bytes of a .bmp file held in the program's resources.
  Image(const void* resourceBytes, size_t size);
  // A bitmap resource of the program by name ("IDB_LIGHTNING_TEXTURE").
  static Image FromResource(std::string_view name);

  int32_t GetWidth() const override { return bitmap_.width; }
  int32_t GetHeight() const override { return bitmap_.height; }
  Graphics::BitmapView GetBitmap() const override { return bitmap_.view(); }

 private:
  Graphics::Bitmap bitmap_;
};

}  // namespace BMP
