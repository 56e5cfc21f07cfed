/*
 * Decodes a JPEG into an upright 24-bit bitmap in B, G, R order. Decompressor wraps each libjpeg
 * call in a guarded step, so a fatal library error returns here and becomes a C++ exception.
 * Decode reads the header, refuses pictures over the pixel limit, picks the output colour space,
 * and reads the orientation from the saved APP1 markers. It then picks a scale and writes each
 * scanline's pixels straight to their turned positions. Image and ReadJpegHeader both open the
 * file through OpenPictureFile first.
 */
#include "saver/jpeg_image.h"

#include <csetjmp>
#include <cstddef>
#include <vector>

#include <jpeglib.h>

#include "saver/exif_orientation.h"
#include "saver/picture_file.h"

namespace JPEG {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return. It jumps back into
// the one small step below that called the library; that step then throws from plain C++ code,
// so no C++ frame is ever skipped by the jump.
struct ErrorManager {
  // Must stay the first member: FatalExit casts the library's pointer to it back to the whole
  // ErrorManager.
  jpeg_error_mgr standard;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump because Step reads it only after setjmp has returned.
extern "C" void FatalExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

constexpr int kApp1 = JPEG_APP0 + 1;
// Saves APP1 payloads up to the longest length a marker can hold, so a whole EXIF block reaches
// ReadExifOrientation.
constexpr unsigned kLongestMarker = 0xFFFF;

// Every call into the library goes through Step, from the creation on.
class Decompressor {
 public:
  // The error manager is installed before creation, which can already fail. created_ is set only
  // once creation has returned, so the destructor never destroys a struct that was not created.
  explicit Decompressor(std::FILE* file) {
    info_.err = jpeg_std_error(&errors_.standard);
    errors_.standard.error_exit = FatalExit;
    Step([](j_decompress_ptr info, void*) { jpeg_create_decompress(info); }, nullptr);
    created_ = true;
    Step([](j_decompress_ptr info, void* source) {
      jpeg_stdio_src(info, static_cast<std::FILE*>(source));
      // Markers are only kept if this is asked for before jpeg_read_header runs.
      jpeg_save_markers(info, kApp1, kLongestMarker);
    }, file);
  }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  void ReadHeader() {
    Step([](j_decompress_ptr info, void*) { jpeg_read_header(info, TRUE); }, nullptr);
  }
  void CalculateOutputSize(unsigned eighths) {
    info_.scale_num = eighths;
    info_.scale_denom = 8;
    Step([](j_decompress_ptr info, void*) { jpeg_calc_output_dimensions(info); }, nullptr);
  }
  void Start() {
    Step([](j_decompress_ptr info, void*) { jpeg_start_decompress(info); }, nullptr);
  }
  void ReadScanline(JSAMPROW row) {
    Step([](j_decompress_ptr info, void* target) {
      JSAMPROW rows[1] = {static_cast<JSAMPROW>(target)};
      jpeg_read_scanlines(info, rows, 1);
    }, row);
  }
  void Finish() {
    Step([](j_decompress_ptr info, void*) { jpeg_finish_decompress(info); }, nullptr);
  }
  jpeg_decompress_struct& info() { return info_; }

 private:
  void Step(void (*call)(j_decompress_ptr, void*), void* argument) {
    if (!RunGuarded(call, argument)) {
      throw Graphics::Error(std::string("JPEG library error: ") + errors_.message);
    }
  }
  // Kept apart from Step so the frame that setjmp marks holds no C++ object; Step throws only
  // after this has returned.
  bool RunGuarded(void (*call)(j_decompress_ptr, void*), void* argument) {
    if (setjmp(errors_.jump) != 0) return false;
    call(&info_, argument);
    return true;
  }

  jpeg_decompress_struct info_{};
  ErrorManager errors_{};
  bool created_ = false;
};

// Multiplying in 64 bits keeps a header of 65535 x 65535 (about 4.3e9 pixels) from overflowing 32
// bits.
bool WithinLimit(const jpeg_decompress_struct& info, int64_t maximumPixels) {
  return int64_t(info.image_width) * int64_t(info.image_height) <= maximumPixels;
}

// The first APP1 block that names a turn wins. Other APP1 blocks without the EXIF signature read
// as 1 and are passed over.
int32_t OrientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != kApp1) continue;
    const int32_t orientation = ReadExifOrientation(marker->data, marker->data_length);
    if (orientation != 1) return orientation;
  }
  return 1;
}

// Orientations 5 to 8 swap width and height.
bool Transposes(int32_t orientation) { return orientation >= 5; }

// Where the decoded pixel (x, y) of a width x height picture goes in the upright bitmap.
struct Point {
  int64_t x, y;
};
// For example, orientation 6 with width 4 and height 3 sends (0, 0) to (2, 0): the top-left pixel
// becomes the top-right one of a 3-wide bitmap.
Point Upright(int32_t orientation, int64_t x, int64_t y, int64_t width, int64_t height) {
  switch (orientation) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {height - 1 - y, x};
    case 7: return {height - 1 - y, width - 1 - x};
    case 8: return {y, width - 1 - x};
    default: return {x, y};
  }
}

// The smallest scale in eighths whose output, turned upright, still covers the requested size.
void ChooseScale(Decompressor& decoder, const Graphics::PictureRequest& request,
                 int32_t orientation) {
  const bool transposed = Transposes(orientation);
  const int64_t coverWidth = transposed ? request.coverHeight : request.coverWidth;
  const int64_t coverHeight = transposed ? request.coverWidth : request.coverHeight;
  const jpeg_decompress_struct& info = decoder.info();
  // With no cover size, the 1/1 scale set by jpeg_read_header stays.
  if (coverWidth <= 0 || coverHeight <= 0) return;  // the picture's own size
  // For example, a 4000 x 3000 picture with a cover of 1000 x 700 gives 500 x 375 at 1/8, which is
  // too small, and 1000 x 750 at 2/8, which is kept. If nothing covers the request, the loop ends
  // at 8/8.
  for (unsigned eighths = 1; eighths <= 8; ++eighths) {
    decoder.CalculateOutputSize(eighths);
    if (info.output_width >= coverWidth && info.output_height >= coverHeight) return;
  }
}

// One decoded row into B, G, R order. CMYK rows are in Adobe's inverted form by then.
void ToBgr(const JSAMPLE* in, int components, uint8_t* out) {
  // The inverted samples are the light left by each ink, so C' times K' / 255 is the red light.
  // For example, C' = 255 and K' = 128 gives red 128.
  if (components == 4) {
    const unsigned k = in[3];
    out[0] = uint8_t((in[2] * k + 127) / 255);
    out[1] = uint8_t((in[1] * k + 127) / 255);
    out[2] = uint8_t((in[0] * k + 127) / 255);
  } else {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

}  // namespace

Graphics::Bitmap Decode(std::FILE* file, const Graphics::PictureRequest& request) {
  Decompressor decoder(file);
  decoder.ReadHeader();
  jpeg_decompress_struct& info = decoder.info();
  // Refused right after the header, before Start takes any memory for output.
  if (!WithinLimit(info, request.maximumPixels)) throw Image::FileNotFoundError();

  const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // Plain inks are inverted below, so ToBgr only ever sees the inverted form.
  const bool invertedInks = inks && info.saw_Adobe_marker;
  info.out_color_space = inks ? JCS_CMYK : JCS_RGB;
  const int32_t orientation = OrientationOf(info);
  ChooseScale(decoder, request, orientation);
  decoder.Start();

  const int64_t width = info.output_width;
  const int64_t height = info.output_height;
  const int components = info.output_components;
  Graphics::Bitmap bitmap(int32_t(Transposes(orientation) ? height : width),
                          int32_t(Transposes(orientation) ? width : height));
  // Holds one scanline of output_components samples: 3 for RGB, 4 for CMYK.
  std::vector<JSAMPLE> row(size_t(width) * components);
  for (int64_t y = 0; y < height; ++y) {
    decoder.ReadScanline(row.data());
    if (inks && !invertedInks) {
      for (JSAMPLE& ink : row) ink = JSAMPLE(255 - ink);
    }
    // Along a decoded row the upright position moves by a fixed step: a pixel or a bitmap row.
    const Point first = Upright(orientation, 0, y, width, height);
    const Point second = Upright(orientation, 1, y, width, height);
    ptrdiff_t at = ptrdiff_t(first.y * bitmap.pitch + first.x * 3);
    const ptrdiff_t step = ptrdiff_t((second.y - first.y) * bitmap.pitch + (second.x - first.x) * 3);
    const JSAMPLE* in = row.data();
    for (int64_t x = 0; x < width; ++x, in += components, at += step) {
      ToBgr(in, components, bitmap.pixels.data() + at);
    }
  }
  decoder.Finish();
  return bitmap;
}

Image::Image(const std::string& path, const Graphics::PictureRequest& request) {
  const Graphics::PictureFile file = Graphics::OpenPictureFile(path);
  if (!file) throw FileNotFoundError();
  bitmap_ = Decode(file.get(), request);
}

bool ReadJpegHeader(const std::string& path) {
  const Graphics::PictureFile file = Graphics::OpenPictureFile(path);
  if (!file) return false;
  Decompressor decoder(file.get());
  try {
    decoder.ReadHeader();
  } catch (const Graphics::Error&) {
    return false;
  }
  // Checks against the program-wide limit, since there is no request here.
  return WithinLimit(decoder.info(), Graphics::kMaximumPicturePixels);
}

}  // namespace JPEG
