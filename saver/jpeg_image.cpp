#include "saver/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace JPEG {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return. It jumps back into
// the one small step below that called the library; that step then throws from plain C++ code,
// so no C++ frame is ever skipped by the jump.
struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void FatalExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

class Decompressor {
 public:
  explicit Decompressor(std::FILE* file) : file_(file, &std::fclose) {
    info_.err = jpeg_std_error(&errors_.standard);
    errors_.standard.error_exit = FatalExit;
    Step([](j_decompress_ptr info, void*) { jpeg_create_decompress(info); }, nullptr);
    created_ = true;
    jpeg_stdio_src(&info_, file_.get());
  }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  void ReadHeader() {
    Step([](j_decompress_ptr info, void*) { jpeg_read_header(info, TRUE); }, nullptr);
  }
  void Start() {
    info_.out_color_space = JCS_RGB;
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
  const jpeg_decompress_struct& info() const { return info_; }

 private:
  void Step(void (*call)(j_decompress_ptr, void*), void* argument) {
    if (!RunGuarded(call, argument)) {
      throw Graphics::Error(std::string("JPEG library error: ") + errors_.message);
    }
  }
  bool RunGuarded(void (*call)(j_decompress_ptr, void*), void* argument) {
    if (setjmp(errors_.jump) != 0) return false;
    call(&info_, argument);
    return true;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;  // closed last, on every path
  jpeg_decompress_struct info_{};
  ErrorManager errors_{};
  bool created_ = false;
};

std::FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

}  // namespace

Image::Image(const std::string& path) {
  std::FILE* file = OpenForReading(path);
  if (!file) throw FileNotFoundError();
  Decompressor decoder(file);
  decoder.ReadHeader();
  decoder.Start();
  const auto& info = decoder.info();
  bitmap_ = Graphics::Bitmap(static_cast<int32_t>(info.output_width),
                             static_cast<int32_t>(info.output_height));
  std::vector<JSAMPLE> row(size_t(bitmap_.width) * 3);
  for (int32_t y = 0; y < bitmap_.height; ++y) {
    decoder.ReadScanline(row.data());
    uint8_t* out = bitmap_.row(y);
    for (int32_t x = 0; x < bitmap_.width; ++x) {
      out[x * 3 + 0] = row[x * 3 + 2];
      out[x * 3 + 1] = row[x * 3 + 1];
      out[x * 3 + 2] = row[x * 3 + 0];
    }
  }
  decoder.Finish();
}

bool ReadJpegHeader(const std::string& path) {
  std::FILE* file = OpenForReading(path);
  if (!file) return false;
  Decompressor decoder(file);
  try {
    decoder.ReadHeader();
  } catch (const Graphics::Error&) {
    return false;
  }
  return true;
}

}  // namespace JPEG
