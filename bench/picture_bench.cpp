// picture_bench — a camera's 12000 x 8000 JPEG put on a 1920 x 1080 screen, the two ways side by
// side in one run:
//   full_decode:   decoded at its own size (288 MB of bitmap), then averaged down to the screen;
//   scaled_decode: decoded by libjpeg at the smallest eighth that still covers the screen (2/8:
//                  3000 x 2000), then averaged the rest of the way.
// A third row reads the file at 1/8 without averaging: the least any way can cost, since every
// coefficient must still be entropy-decoded. Time is processor time per picture. peak_MB is the
// peak resident memory of a fresh process of this program that reads the picture once that way,
// less that of one that reads nothing, so it holds libjpeg's buffers too.
//
// The picture is written to the temporary folder at start: a smooth sky over fine texture, so the
// decoder meets what a photograph gives it (4:2:0, quality 90).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "saver/averaging_scale.h"
#include "saver/jpeg_image.h"

namespace {

constexpr int kPictureWidth = 12000, kPictureHeight = 8000;
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

std::string gPicturePath;
const std::string& PicturePath() { return gPicturePath; }

void WritePicture(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = kPictureWidth;
  info.image_height = kPictureHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(size_t(kPictureWidth) * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = int(noise >> 28) - 8;
      const double wave = 40 * std::sin(x * 0.003) * std::cos(y * 0.002);
      row[x * 3 + 0] = JSAMPLE(std::clamp(int(60 + y * 120 / kPictureHeight + wave) + grain, 0, 255));
      row[x * 3 + 1] = JSAMPLE(std::clamp(int(90 + x * 100 / kPictureWidth - wave) + grain, 0, 255));
      row[x * 3 + 2] = JSAMPLE(std::clamp(int(200 - y * 80 / kPictureHeight) + grain, 0, 255));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

long FileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  std::fseek(file, 0, SEEK_END);
  const long bytes = std::ftell(file);
  std::fclose(file);
  return bytes;
}

Graphics::Bitmap PictureOnScreen(const Graphics::PictureRequest& request) {
  const JPEG::Image picture(PicturePath(), request);
  return Graphics::ScaleByAveraging(picture.GetBitmap(), kScreenWidth, kScreenHeight);
}

// The ways the picture is read, by name: the benchmarks and the memory probes share them.
const struct Way {
  const char* name;
  Graphics::PictureRequest request;
  bool averaged;
} kWays[] = {
    {"full", {}, true},
    {"scaled", {kScreenWidth, kScreenHeight}, true},
    {"smallest", {1, 1}, false},  // 1/8, not averaged: what reading the file costs at least
};

void ReadOnce(const Way& way) {
  if (way.averaged) {
    benchmark::DoNotOptimize(PictureOnScreen(way.request).pixels.data());
  } else {
    const JPEG::Image picture(PicturePath(), way.request);
    benchmark::DoNotOptimize(picture.GetBitmap().pixels);
  }
}

// Peak resident megabytes of a fresh process of this program that reads the picture one way,
// less that of one that reads nothing: a fresh process inherits no heap from the benchmarks.
std::string gProgram;
double PeakMegabytes(const char* way) {
  const auto peakKilobytes = [](const std::string& what) {
    const std::string command = "'" + gProgram + "' --peak-of=" + what + " '" + PicturePath() + "'";
    std::FILE* probe = popen(command.c_str(), "r");
    long kilobytes = -1;
    if (probe && std::fscanf(probe, "%ld", &kilobytes) != 1) kilobytes = -1;
    if (probe) pclose(probe);
    return kilobytes;
  };
  static const long idle = peakKilobytes("idle");
  return double(peakKilobytes(way) - idle) / 1024.0;
}

void BM_Picture(benchmark::State& state, const Way& way) {
  for (auto _ : state) ReadOnce(way);
  const JPEG::Image decoded(PicturePath(), way.request);
  state.counters["decoded_px"] = double(decoded.GetWidth()) * decoded.GetHeight();
  state.counters["peak_MB"] = PeakMegabytes(way.name);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Picture, full_decode, kWays[0])->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Picture, scaled_decode, kWays[1])->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Picture, smallest_decode_only, kWays[2])->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]).rfind("--peak-of=", 0) == 0) {
    const std::string way = std::string(argv[1]).substr(10);
    gPicturePath = argv[2];
    for (const Way& known : kWays) {
      if (way == known.name) ReadOnce(known);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
  }
  gProgram = argv[0];
  gPicturePath = "/tmp/pluvo-picture-bench-" + std::to_string(getpid()) + ".jpg";
  WritePicture(PicturePath());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("picture file: %ld bytes\n", FileBytes(PicturePath()));
  std::remove(PicturePath().c_str());
  return 0;
}
