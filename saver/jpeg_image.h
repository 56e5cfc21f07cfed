// jpeg_image.h — a JPEG file decoded with libjpeg (6b interface) into a 24-bit bitmap.
//
// What is read:
//   - colour spaces: grey, YCbCr and RGB are delivered as RGB by the library; CMYK and YCCK are
//     asked for as CMYK and turned into RGB here. Files with Adobe's APP14 marker store the
//     inks inverted (0 is full ink), as Adobe's programs write them; files without it store
//     them plainly. YCCK always comes with the marker.
//   - the EXIF Orientation tag of the APP1 marker: the picture is turned or mirrored while its
//     rows are stored, so it arrives upright (a damaged block is ignored: see exif_orientation.h);
//   - the size: with a cover size in the request the library scales while it decodes, by the
//     smallest of 1/8, 2/8 ... 8/8 whose result (after turning) still covers it; the caller
//     scales the rest of the way. A picture with more pixels than the request allows is refused
//     from its header, before the library or this code takes any memory for its pixels.
//
// The decoder's fatal errors become Graphics::Error "JPEG library error: <its message>";
// warnings keep libjpeg's standard handling. The file is closed and the decompressor destroyed
// on every path. ReadJpegHeader is the check the background page uses.
#pragma once

#include <cstdio>
#include <string>

#include "saver/picture.h"

namespace JPEG {

class Image : public Graphics::IImage {
 public:
  class FileNotFoundError : public Graphics::FileNotFoundError {
   public:
    FileNotFoundError() : Graphics::FileNotFoundError("Image file not found") {}
  };

  explicit Image(const std::string& path, const Graphics::PictureRequest& request = {});
  int32_t GetWidth() const override { return bitmap_.width; }
  int32_t GetHeight() const override { return bitmap_.height; }
  Graphics::BitmapView GetBitmap() const override { return bitmap_.view(); }

 private:
  Graphics::Bitmap bitmap_;
};

// Decodes the JPEG that an open file holds from its current position. The file stays open.
// A picture beyond request.maximumPixels raises Image::FileNotFoundError.
Graphics::Bitmap Decode(std::FILE* file, const Graphics::PictureRequest& request);

// Opens the file and reads the JPEG header: true when it reads and the picture is within the
// pixel limit, false when the decoder reports an error or the file cannot be opened.
bool ReadJpegHeader(const std::string& path);

}  // namespace JPEG
