/*
 * Grows one lightning bolt under its own seed and paints it straight into a picture's pixels
 * through an SDL surface built on them.
 */
#include "tools/rainframes/rain_scene.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/random.h"
#include "rain/drop_parameters.h"
#include "render/tracer.h"

namespace {

constexpr int32_t kLargestDropRadius = 10;

// Scales by averaging every source pixel under a target pixel when shrinking, and bilinearly
// when growing, so a large photo does not alias and a small one does not turn blocky.
uint32_t Sample(const unsigned char* rgb, int sw, int sh, double x0, double y0, double x1, double y1) {
  double sum[3] = {0, 0, 0};
  // A target pixel spanning at most one source pixel on both axes is interpolated bilinearly. Its
  // centre is moved by -0.5 into source pixel coordinates and clamped, so at scale 2 target x=0
  // gives centre -0.25, clamped to 0.
  if (x1 - x0 <= 1 && y1 - y0 <= 1) {
    const double cx = std::clamp((x0 + x1) / 2 - 0.5, 0.0, sw - 1.0), cy = std::clamp((y0 + y1) / 2 - 0.5, 0.0, sh - 1.0);
    const int ix = static_cast<int>(cx), iy = static_cast<int>(cy);
    const int jx = std::min(ix + 1, sw - 1), jy = std::min(iy + 1, sh - 1);
    const double fx = cx - ix, fy = cy - iy;
    for (int c = 0; c < 3; ++c) {
      const auto at = [&](int x, int y) { return rgb[(static_cast<size_t>(y) * sw + x) * 3 + c]; };
      sum[c] = (at(ix, iy) * (1 - fx) + at(jx, iy) * fx) * (1 - fy) + (at(ix, jy) * (1 - fx) + at(jx, jy) * fx) * fy;
    }
  } else {
    int count = 0;
    // Otherwise the source cells from floor(y0) up to y1 are averaged, always at least one row and
    // column. At scale 0.5, target x=1 spans 2..4 and averages source columns 2 and 3.
    for (int y = static_cast<int>(y0); y < std::max(static_cast<int>(y0) + 1, static_cast<int>(y1)) && y < sh; ++y) {
      for (int x = static_cast<int>(x0); x < std::max(static_cast<int>(x0) + 1, static_cast<int>(x1)) && x < sw; ++x) {
        for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<size_t>(y) * sw + x) * 3 + c];
        ++count;
      }
    }
    // A window lying wholly past the source edge counts nothing; dividing by at least 1 leaves it
    // black instead of dividing by zero.
    for (double& s : sum) s /= std::max(count, 1);
  }
  // Rounded and clamped to 0..255, then packed as 0x00RRGGBB.
  const auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
}

}  // namespace

Picture LoadPicture(const std::string& path, int32_t width, int32_t height) {
  int sw = 0, sh = 0, channels = 0;
  // The last argument asks stb_image for three channels, whatever the file holds.
  unsigned char* rgb = stbi_load(path.c_str(), &sw, &sh, &channels, 3);
  if (rgb == nullptr) throw std::runtime_error("cannot read the picture " + path + ": " + stbi_failure_reason());
  // Fill the target: scale by the larger factor and cut the overhang evenly.
  const double scale = std::max(static_cast<double>(width) / sw, static_cast<double>(height) / sh);
  const double offsetX = (sw * scale - width) / 2, offsetY = (sh * scale - height) / 2;
  Picture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      picture.pixels[static_cast<size_t>(y) * width + x] =
          Sample(rgb, sw, sh, (x + offsetX) / scale, (y + offsetY) / scale, (x + 1 + offsetX) / scale,
                 (y + 1 + offsetY) / scale);
    }
  }
  stbi_image_free(rgb);
  return picture;
}

void WritePng(const Picture& picture, const std::string& path) {
  std::vector<unsigned char> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
  // Each 0x00RRGGBB pixel is unpacked into three bytes; the top byte is dropped.
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgb[i * 3] = static_cast<unsigned char>(picture.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(picture.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(picture.pixels[i]);
  }
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 3, rgb.data(), picture.width * 3))
    throw std::runtime_error("cannot write " + path);
}

void LoadDropParameters(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the drop parameters " + path);
  std::stringstream text;
  text << in.rdbuf();
  SupplyDropParameters(ParseDropParameters(text.str()));
  SetUpDropParameters(kGrowthCap);
}

// The macro and the path are adjacent string literals, joined at compile time.
std::string DefaultPicturePath() { return PLUVO_SOURCE_DIR "/resources/pluvo-screen-saver/bitmaps/DEFAULT_BACKGROUND.bmp"; }
std::string DefaultDropParametersPath() { return PLUVO_SOURCE_DIR "/resources/pluvo-screen-saver/rcdata/DROP_PARAMETERS.txt"; }

// A picture's pixels as a lockable 32-bit buffer.
class RainScene::MemoryBuffer final : public IPixelBuffer {
 public:
  explicit MemoryBuffer(Picture& picture) : picture_(picture) {}
  // 32 bits per pixel with a pitch of width*4, pointing into the picture's vector. The picture
  // must outlive the buffer, and its pixel vector must not be resized while the buffer is used.
  SurfaceDesc Lock() override {
    return SurfaceDesc{32, picture_.width * 4, picture_.width, picture_.height,
                       reinterpret_cast<uint8_t*>(picture_.pixels.data())};
  }
  // The memory is always addressable, so there is nothing to release.
  void Unlock() override {}

 private:
  Picture& picture_;
};

class RainScene::Options final : public IDropSystemOptions {
 public:
  explicit Options(const RainSceneOptions& o) : o_(o) {}
  int32_t GetDensity() override { return o_.density; }
  // At 135 degrees and force 120, cos is -0.7071, so X = 84.85, truncated to 84. Y is 0.7071*120,
  // also 84.
  int32_t GetWindX() override { return static_cast<int32_t>(-std::cos(Radians()) * o_.windForce); }
  int32_t GetWindY() override { return static_cast<int32_t>(std::sin(Radians()) * o_.windForce); }
  int32_t GetMinDropRadius() override { return o_.minRadius; }
  int32_t GetDropRadiusSpread() override { return o_.radiusSpread; }
  bool IsDensityGradual() override { return o_.gradual; }
  int32_t GetSpeed() override { return o_.speed; }

 private:
  long double Radians() const { return o_.windDirectionDegrees * std::numbers::pi_v<long double> / 180; }
  RainSceneOptions o_;
};

// frame_ is declared before background_, so it copies background before the move empties it.
// system_ comes last, after drawer_ exists, because it receives a reference to it.
RainScene::RainScene(const RainSceneOptions& options, Picture background, const DropSystemFactory& makeSystem)
    : frame_(background), background_(std::move(background)),
      drawer_(options.width, options.height, kLargestDropRadius),
      frameBuffer_(std::make_unique<MemoryBuffer>(frame_)),
      backgroundBuffer_(std::make_unique<MemoryBuffer>(background_)),
      options_(std::make_unique<Options>(options)),
      system_(makeSystem ? makeSystem(options.width, options.height, drawer_)
                         : std::make_unique<SimulatedClockDropSystem>(options.width, options.height, drawer_)) {
  if (background_.width != options.width || background_.height != options.height)
    throw std::invalid_argument("the background picture must have the scene's size");
  // Seeding precedes the tracer start and ApplyOptions, so any draws they make follow from the
  // seed.
  Random::Seed(options.seed);
  TracerStartUp(0xFF0000, 0x00FF00, 0x0000FF);
  system_->ApplyOptions(*options_);
}

// Defined here, where MemoryBuffer and Options are complete, as their unique_ptrs require.
RainScene::~RainScene() = default;

void RainScene::Step(uint32_t frameMs) {
  // The clock moves before Update, so Clock() already reports the new time during the step.
  system_->now += frameMs;
  system_->Update();
}

void RainScene::Draw() { drawer_.Draw(*frameBuffer_, *backgroundBuffer_); }

void RainScene::Frame(uint32_t frameMs) {
  Step(frameMs);
  Draw();
}

// Stops once one more frame would pass ms. With frameMs 16 and ms 1000 from 0, it runs 62 frames,
// ending at 992, because 1008 would overshoot.
void RainScene::RunUntil(uint32_t ms, uint32_t frameMs) {
  while (system_->now + frameMs <= ms) Frame(frameMs);
}

uint32_t RainScene::Now() const { return system_->now; }
DropSystem& RainScene::System() { return *system_; }
