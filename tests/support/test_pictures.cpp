/*
 * Writes picture files for tests from a painter callback that gives each pixel's colour: JPEGs
 * through libjpeg in RGB, grey or one of three ink forms, BMPs by hand in many depths and layouts
 * or through SDL, and byte blocks for an EXIF orientation or a patched JPEG size. WriteBmpForm
 * builds every pixel row first, since the palette and the header sizes come from them, and then
 * puts the headers in front.
 */
#include "tests/support/test_pictures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <SDL.h>
#include <jpeglib.h>

namespace TestPictures {
namespace {

// Naive separation: black takes the common part, the inks the rest. 255 is full ink.
void ToInks(const Rgb& c, JSAMPLE* out) {
  // Example: (200, 100, 0) gives brightest 200, so black 55, cyan 0, magenta 100*255/200 = 127 and
  // yellow 255. Pure black gives black 255 and no ink, which also avoids dividing by zero.
  const int brightest = std::max({c.r, c.g, c.b});
  out[3] = JSAMPLE(255 - brightest);
  const uint8_t rgb[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    out[i] = brightest == 0 ? 0 : JSAMPLE((brightest - rgb[i]) * 255 / brightest);
  }
}

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i) & 0xFF));
}

void PutBe(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char(value >> (8 * i) & 0xFF));
}

}  // namespace

void WriteJpeg(const std::string& path, int width, int height, const Painter& paint,
               const JpegForm& form) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  const bool grey = form.ink == JpegInk::kGrey;
  // Every form other than kGrey and kRgb is an ink form, written as four channels from ToInks.
  const bool inks = !grey && form.ink != JpegInk::kRgb;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = grey ? 1 : inks ? 4 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  // This must follow jpeg_set_defaults, which chooses its own colour space from in_color_space.
  if (form.ink == JpegInk::kYcck) jpeg_set_colorspace(&info, JCS_YCCK);
  if (form.ink == JpegInk::kCmyk) info.write_Adobe_marker = FALSE;
  jpeg_set_quality(&info, 95, TRUE);
  if (form.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (!form.app1.empty()) {
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(form.app1.data()),
                      unsigned(form.app1.size()));
  }
  // Adobe forms store 255 minus each ink, so a full ink of 255 from ToInks is written as 0.
  const bool inverted = form.ink == JpegInk::kAdobeCmyk || form.ink == JpegInk::kYcck;
  std::vector<JSAMPLE> row(size_t(width) * info.input_components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = paint(x, y);
      JSAMPLE* out = row.data() + size_t(x) * info.input_components;
      if (grey) {
        out[0] = c.r;
      } else if (inks) {
        ToInks(c, out);
        if (inverted) for (int i = 0; i < 4; ++i) out[i] = JSAMPLE(255 - out[i]);
      } else {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

void WriteJpeg(const std::string& path, int width, int height, const Painter& paint, bool grey) {
  WriteJpeg(path, width, height, paint, JpegForm{grey ? JpegInk::kGrey : JpegInk::kRgb, false, {}});
}

// Builds a TIFF block behind the six-byte Exif header: a byte-order mark, 42, and the first
// directory's offset counted from that mark. Then come 12-byte entries of tag, type, count and a
// four-byte value field, where a SHORT takes the first two bytes. For example, orientation 6 in
// big-endian gets the value field 00 06 00 00.
std::string ExifOrientation(int orientation, bool bigEndian) {
  const auto put = [&](std::string& out, uint32_t value, int bytes) {
    bigEndian ? PutBe(out, value, bytes) : PutLe(out, value, bytes);
  };
  std::string block("Exif\0\0", 6);
  block += bigEndian ? "MM" : "II";
  put(block, 42, 2);
  put(block, 8, 4);       // the first directory follows the header
  put(block, 2, 2);       // two entries: a resolution unit, then the orientation
  put(block, 0x0128, 2);  // ResolutionUnit, SHORT, 1, inches
  put(block, 3, 2);
  put(block, 1, 4);
  put(block, 2, 2);
  put(block, 0, 2);
  put(block, 0x0112, 2);  // Orientation, SHORT, 1
  put(block, 3, 2);
  put(block, 1, 4);
  put(block, uint32_t(orientation), 2);
  put(block, 0, 2);
  put(block, 0, 4);  // no next directory
  return block;
}

// Hops from segment to segment after the two-byte SOI, skipping 2 plus each segment's big-endian
// length, so segments must lie back to back. In the frame header, height and width follow the
// length and one precision byte as big-endian 16-bit values; for example, 480 is written as 01 E0.
std::string WithJpegSize(const std::string& jpeg, int width, int height) {
  std::string out = jpeg;
  for (size_t at = 2; at + 9 <= out.size();) {
    const uint8_t marker = uint8_t(out[at + 1]);
    const size_t length = uint8_t(out[at + 2]) << 8 | uint8_t(out[at + 3]);
    if (marker == 0xC0 || marker == 0xC2) {  // baseline or progressive frame header
      out[at + 5] = char(height >> 8), out[at + 6] = char(height & 0xFF);
      out[at + 7] = char(width >> 8), out[at + 8] = char(width & 0xFF);
      return out;
    }
    at += 2 + length;
  }
  throw std::runtime_error("no frame header");
}

void WriteBmpForm(const std::string& path, int width, int height, const Painter& paint,
                  const BmpForm& form) {
  std::vector<Rgb> palette;
  // Palette entries come in order of first use; for example, a third colour in a 1-bit picture
  // passes the limit of 2 and throws.
  const auto indexOf = [&](const Rgb& c) {
    for (size_t i = 0; i < palette.size(); ++i) {
      if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b) return int(i);
    }
    palette.push_back(c);
    if (palette.size() > (1u << form.bits)) throw std::runtime_error("too many colours");
    return int(palette.size() - 1);
  };
  const bool indexed = form.bits <= 8;
  const bool rle = form.compression == BmpCompression::kRle;

  // Rows in file order: bottom-up unless top-down.
  std::string pixels;
  for (int row = 0; row < height; ++row) {
    // BMP rows run bottom-up unless the header's height is negative, which is how topDown writes
    // it.
    const int y = form.topDown ? row : height - 1 - row;
    std::string line;
    if (rle) {
      // Uses encoded runs only: each pair is a count of at most 255 and an index. For 4 bits the
      // index is doubled into both nibbles so every pixel of the run gets it. For example, 300
      // equal pixels give runs of 255 and 45.
      for (int x = 0; x < width;) {
        const int index = indexOf(paint(x, y));
        int run = 1;
        while (x + run < width && run < 255 && indexOf(paint(x + run, y)) == index) ++run;
        line.push_back(char(run));
        line.push_back(char(form.bits == 4 ? index << 4 | index : index));
        x += run;
      }
      // 00 00 ends a line and 00 01 ends the bitmap; RLE lines are not padded to four bytes.
      line += row + 1 < height ? std::string("\0\0", 2) : std::string("\0\1", 2);
    } else if (indexed) {
      // Indices are packed high bits first: 1-bit pixels 1, 0, 1 leave pending at 0b101 with 3
      // bits used, which is flushed as 0b10100000.
      uint32_t bitsUsed = 0, pending = 0;
      for (int x = 0; x < width; ++x) {
        pending = pending << form.bits | uint32_t(indexOf(paint(x, y)));
        bitsUsed += form.bits;
        if (bitsUsed == 8) line.push_back(char(pending)), bitsUsed = 0, pending = 0;
      }
      if (bitsUsed) line.push_back(char(pending << (8 - bitsUsed)));
    } else {
      for (int x = 0; x < width; ++x) {
        const Rgb c = paint(x, y);
        if (form.bits == 24) {
          line += {char(c.b), char(c.g), char(c.r)};
        } else if (form.compression == BmpCompression::kBitFields) {
          // Each channel is scaled to its mask's width and shifted to the mask's lowest set bit.
          // For example, mask 0xF800 gives shift 11 and top 31, so red 255 becomes 31 << 11. Every
          // mask must be non-zero for __builtin_ctz.
          uint32_t value = 0;
          const uint8_t channels[3] = {c.r, c.g, c.b};
          for (int i = 0; i < 3; ++i) {
            const uint32_t mask = form.masks[i];
            const int shift = __builtin_ctz(mask);
            const uint32_t top = mask >> shift;
            value |= (uint32_t(channels[i]) * top / 255) << shift;
          }
          PutLe(line, value, form.bits / 8);
        } else if (form.bits == 16) {  // 5-5-5
          PutLe(line, uint32_t(c.r >> 3) << 10 | uint32_t(c.g >> 3) << 5 | uint32_t(c.b >> 3), 2);
        } else {
          line += {char(c.b), char(c.g), char(c.r), 0};
        }
      }
    }
    // Pads rows to a multiple of four bytes: a 3-pixel 24-bit row of 9 bytes grows to 12.
    if (!rle) line.resize((line.size() + 3) & ~size_t(3), '\0');
    pixels += line;
  }

  const uint32_t headerSize = form.os2 ? 12 : 40;
  const uint32_t maskBytes = form.compression == BmpCompression::kBitFields ? 12 : 0;
  const uint32_t entryBytes = form.os2 ? 3 : 4;
  // OS/2 files get a full 2^bits palette filled out with black. Windows files list only the
  // colours used and give that count in the header.
  const uint32_t paletteEntries = indexed ? (form.os2 ? 1u << form.bits : uint32_t(palette.size())) : 0;
  const uint32_t offset = 14 + headerSize + maskBytes + paletteEntries * entryBytes;
  std::string file = "BM";
  PutLe(file, offset + uint32_t(pixels.size()), 4);
  PutLe(file, 0, 4);
  PutLe(file, offset, 4);
  PutLe(file, headerSize, 4);
  if (form.os2) {
    PutLe(file, uint32_t(width), 2);
    PutLe(file, uint32_t(height), 2);
    PutLe(file, 1, 2);
    PutLe(file, uint32_t(form.bits), 2);
  } else {
    PutLe(file, uint32_t(width), 4);
    PutLe(file, uint32_t(form.topDown ? -height : height), 4);
    PutLe(file, 1, 2);
    PutLe(file, uint32_t(form.bits), 2);
    // 3 means bit-fields, 0 none, 1 RLE8, and 2 is used for any other RLE depth.
    const uint32_t compression = form.compression == BmpCompression::kBitFields ? 3
                                 : !rle                                           ? 0
                                 : form.bits == 8                                 ? 1
                                                                                  : 2;
    PutLe(file, compression, 4);
    PutLe(file, uint32_t(pixels.size()), 4);
    PutLe(file, 2835, 4);
    PutLe(file, 2835, 4);
    PutLe(file, paletteEntries, 4);
    PutLe(file, 0, 4);
    for (int i = 0; i < 3 && maskBytes; ++i) PutLe(file, form.masks[i], 4);
  }
  for (uint32_t i = 0; i < paletteEntries; ++i) {
    const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
    file += {char(c.b), char(c.g), char(c.r)};
    if (!form.os2) file.push_back('\0');
  }
  WriteBytes(path, file + pixels);
}

// SDL writes the header. BGR24 rows hold blue, green, red and begin every pitch bytes, which may
// exceed width * 3.
void WriteBmp(const std::string& path, int width, int height, const Painter& paint) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_BGR24);
  if (!surface) throw std::runtime_error(SDL_GetError());
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      const Rgb c = paint(x, y);
      row[x * 3] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
  }
  const int result = SDL_SaveBMP(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (result != 0) throw std::runtime_error("cannot write " + path);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An unreadable file gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace TestPictures
