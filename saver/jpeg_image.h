// jpeg_image.h — a JPEG file decoded with libjpeg (6b interface) into a 24-bit bitmap.
//
// The decoder's fatal errors become Graphics::Error "JPEG library error: <its message>";
// warnings keep libjpeg's standard handling. The file is closed and the decompressor destroyed
// on every path. ReadJpegHeader is the check the background page uses.
#pragma once

#include <string>

#include "saver/picture.h"

namespace JPEG {

class Image : public Graphics::IImage {
 public:
  class FileNotFoundError : public Graphics::FileNotFoundError {
   public:
    FileNotFoundError() : Graphics::FileNotFoundError("Image file not found") {}
  };

  explicit Image(const std::string& path);
  int32_t GetWidth() const override { return bitmap_.width; }
  int32_t GetHeight() const override { return bitmap_.height; }
  Graphics::BitmapView GetBitmap() const override { return bitmap_.view(); }

 private:
  Graphics::Bitmap bitmap_;
};

// Opens the file and reads the JPEG header: true when it reads, false when the decoder
// reports an error or the file cannot be opened.
bool ReadJpegHeader(const std::string& path);

}  // namespace JPEG
