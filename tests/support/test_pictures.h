// test_pictures.h — picture files for the tests, written with libjpeg, SDL and by hand.
//
//   WriteJpeg       any of the colour forms cameras and print workflows write, baseline or
//                   progressive, with an optional APP1 block (EXIF)
//   ExifOrientation an APP1 payload holding one Orientation entry, in either byte order
//   WithJpegSize    a JPEG whose frame header claims another size (the data stays as it was)
//   WriteBmpForm    BMP files of every depth and form a reader meets: 1/4/8-bit palettes,
//                   RLE4, RLE8, 16-bit 5-5-5 and bit-fields, 24, 32 and 32 with bit-fields,
//                   Windows and OS/2 headers, bottom-up or top-down rows. Palette pictures take
//                   their palette from the colours the painter uses, in order of first use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace TestPictures {

struct Rgb {
  uint8_t r, g, b;
};
using Painter = std::function<Rgb(int x, int y)>;

enum class JpegInk {
  kRgb,        // YCbCr, as nearly every camera writes
  kGrey,       // one channel, from the red value
  kCmyk,       // plain inks (255 is full ink), no Adobe marker
  kAdobeCmyk,  // inverted inks (0 is full ink) with Adobe's APP14 marker
  kYcck,       // Adobe's YCCK, inverted inks underneath
};

struct JpegForm {
  JpegInk ink = JpegInk::kRgb;
  bool progressive = false;
  std::string app1;  // written as an APP1 marker when not empty
};

void WriteJpeg(const std::string& path, int width, int height, const Painter& paint,
               const JpegForm& form);
// Writes a JPEG (quality 95); grey writes a one-channel grey-scale file from the red value.
void WriteJpeg(const std::string& path, int width, int height, const Painter& paint,
               bool grey = false);
std::string ExifOrientation(int orientation, bool bigEndian);
std::string WithJpegSize(const std::string& jpeg, int width, int height);

enum class BmpCompression { kNone, kRle, kBitFields };
struct BmpForm {
  int bits = 24;
  BmpCompression compression = BmpCompression::kNone;
  uint32_t masks[3] = {};  // red, green, blue for kBitFields
  bool os2 = false;        // the 12-byte header with 16-bit sizes and 3-byte palette entries
  bool topDown = false;
};
void WriteBmpForm(const std::string& path, int width, int height, const Painter& paint,
                  const BmpForm& form);
void WriteBmp(const std::string& path, int width, int height, const Painter& paint);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

}  // namespace TestPictures
