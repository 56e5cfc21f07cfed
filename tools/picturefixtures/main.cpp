// picturefixtures — writes one small file of every picture form the saver reads into a folder:
// the seed corpora of the picture fuzzers (fuzz/corpus/jpeg_reader, fuzz/corpus/bmp_reader).
//
//   picturefixtures JPEG_FOLDER BMP_FOLDER
//
// The same writers make the pictures of the saver's tests (tests/support/test_pictures.h).
#include <cstdio>
#include <string>

#include "tests/support/test_pictures.h"

namespace {

using namespace TestPictures;

// Every fixture uses kSide and kSide / 2 as its sizes, so all the files stay tiny.
constexpr int kSide = 16;

// Picks one of four colours according to which half of a kSide square x and y each fall in.
Rgb Quadrants(int x, int y) {
  if (y < kSide / 2) return x < kSide / 2 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
  return x < kSide / 2 ? Rgb{0, 0, 255} : Rgb{128, 64, 0};
}

void WriteJpegs(const std::string& folder) {
  const struct {
    const char* name;
    JpegForm form;
  } jpegs[] = {
      {"ycbcr.jpg", {JpegInk::kRgb, false, {}}},
      {"progressive.jpg", {JpegInk::kRgb, true, {}}},
      {"grey.jpg", {JpegInk::kGrey, false, {}}},
      {"cmyk.jpg", {JpegInk::kCmyk, false, {}}},
      {"adobe-cmyk.jpg", {JpegInk::kAdobeCmyk, false, {}}},
      {"ycck.jpg", {JpegInk::kYcck, true, {}}},
      {"orientation-6-ii.jpg", {JpegInk::kRgb, false, ExifOrientation(6, false)}},
      {"orientation-7-mm.jpg", {JpegInk::kRgb, false, ExifOrientation(7, true)}},
  };
  // Each JPEG gets the same sizes and colour function, so the files differ only in their form.
  for (const auto& jpeg : jpegs) WriteJpeg(folder + "/" + jpeg.name, kSide, kSide / 2, Quadrants, jpeg.form);
}

void WriteBmps(const std::string& folder) {
  // Returns a default BmpForm with just the bit depth and compression set; the other fields keep
  // their defaults until set below.
  const auto form = [](int bits, BmpCompression compression = BmpCompression::kNone) {
    BmpForm f;
    f.bits = bits;
    f.compression = compression;
    return f;
  };
  // The 16-bit mask set uses 5, 6 and 5 bits; the 32-bit set gives each of the three masks one
  // byte, starting from the lowest.
  BmpForm fields16 = form(16, BmpCompression::kBitFields);
  fields16.masks[0] = 0xF800, fields16.masks[1] = 0x07E0, fields16.masks[2] = 0x001F;
  BmpForm fields32 = form(32, BmpCompression::kBitFields);
  fields32.masks[0] = 0xFF, fields32.masks[1] = 0xFF00, fields32.masks[2] = 0xFF0000;
  BmpForm topDown = form(24), os2 = form(8);
  topDown.topDown = true;
  os2.os2 = true;
  const struct {
    const char* name;
    BmpForm form;
  } bmps[] = {
      {"4-bit.bmp", form(4)},          {"rle4.bmp", form(4, BmpCompression::kRle)},
      {"8-bit.bmp", form(8)},          {"rle8.bmp", form(8, BmpCompression::kRle)},
      {"16-bit.bmp", form(16)},        {"16-bit-565.bmp", fields16},
      {"24-bit.bmp", form(24)},        {"24-bit-top-down.bmp", topDown},
      {"32-bit.bmp", form(32)},        {"32-bit-fields.bmp", fields32},
      {"os2-8-bit.bmp", os2},
  };
  for (const auto& bmp : bmps) WriteBmpForm(folder + "/" + bmp.name, kSide, kSide / 2, Quadrants, bmp.form);
  // A 1-bit file holds only two colours, so it gets its own pattern: red where the left half meets
  // y < 4 or the right half meets y >= 4, blue elsewhere.
  const auto twoColours = [](int x, int y) {
    return (x < kSide / 2) == (y < kSide / 4) ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
  };
  WriteBmpForm(folder + "/1-bit.bmp", kSide, kSide / 2, twoColours, form(1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s JPEG_FOLDER BMP_FOLDER\n", argv[0]);
    return 2;
  }
  // JPEGs go to the first folder and bitmaps to the second.
  WriteJpegs(argv[1]);
  WriteBmps(argv[2]);
  return 0;
}
