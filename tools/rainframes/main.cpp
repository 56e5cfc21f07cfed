// rainframes — writes PNG frames of the rain over a picture, without a display.
//
//   rainframes [--width N] [--height N] [--seconds S] [--shots S,S,...] [--fps N]
//              [--density N] [--wind-force N] [--wind-direction DEG] [--min-radius N]
//              [--radius-spread N] [--speed N] [--gradual] [--seed N]
//              [--picture FILE] [--params FILE] [--out DIR] [--crop X,Y,W,H] [--unlit]
//              [--bolt] [--bolt-seed N] [--bolt-x X] [--bolt-color 0xBBGGRR]
//
// Runs the real drop system, drawer and tracer on a simulated clock at --fps frames per
// second and writes DIR/frame_<ms>.png at every time in --shots (seconds; default: every
// second up to --seconds). --crop writes only that part of each frame, for close-ups. --unlit
// turns the tracer's lighting step off, for comparing frames of the same moment.
// --bolt draws a lightning bolt over every shot, grown from its own seed (--bolt-seed), from
// column --bolt-x (default: drawn from the seed) down to the bottom, in --bolt-color (white).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "render/tracer.h"
#include "tools/rainframes/bolt_overlay.h"
#include "tools/rainframes/rain_scene.h"

namespace {

struct Crop {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

Picture Cut(const Picture& p, const Crop& c) {
  if (c.width <= 0) return p;
  Picture out{c.width, c.height, std::vector<uint32_t>(static_cast<size_t>(c.width) * c.height)};
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x)
      out.pixels[static_cast<size_t>(y) * c.width + x] = p.pixels[static_cast<size_t>(c.y + y) * p.width + c.x + x];
  return out;
}

std::vector<double> Numbers(const std::string& list) {
  std::vector<double> values;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) values.push_back(std::stod(item));
  return values;
}

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "rainframes: %s\n(see the comment at the top of tools/rainframes/main.cpp)\n", why);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  RainSceneOptions options;
  double seconds = 10;
  std::vector<double> shots;
  int fps = 60;
  std::string picturePath = DefaultPicturePath(), paramsPath = DefaultDropParametersPath(), out = ".";
  Crop crop;
  bool bolt = false;
  BoltOptions boltOptions;
  bool unlit = false;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
      return argv[++i];
    };
    try {
      if (arg == "--width") options.width = std::stoi(value());
      else if (arg == "--height") options.height = std::stoi(value());
      else if (arg == "--seconds") seconds = std::stod(value());
      else if (arg == "--shots") shots = Numbers(value());
      else if (arg == "--fps") fps = std::stoi(value());
      else if (arg == "--density") options.density = std::stoi(value());
      else if (arg == "--wind-force") options.windForce = std::stoi(value());
      else if (arg == "--wind-direction") options.windDirectionDegrees = std::stod(value());
      else if (arg == "--min-radius") options.minRadius = std::stoi(value());
      else if (arg == "--radius-spread") options.radiusSpread = std::stoi(value());
      else if (arg == "--speed") options.speed = std::stoi(value());
      else if (arg == "--gradual") options.gradual = true;
      else if (arg == "--bolt") bolt = true;
      else if (arg == "--bolt-seed") boltOptions.seed = static_cast<uint32_t>(std::stoul(value()));
      else if (arg == "--bolt-x") boltOptions.startX = std::stoi(value());
      else if (arg == "--bolt-color") boltOptions.color = static_cast<int32_t>(std::stoul(value(), nullptr, 0));
      else if (arg == "--unlit") unlit = true;
      else if (arg == "--seed") options.seed = static_cast<uint32_t>(std::stoul(value()));
      else if (arg == "--picture") picturePath = value();
      else if (arg == "--params") paramsPath = value();
      else if (arg == "--out") out = value();
      else if (arg == "--crop") {
        const std::vector<double> c = Numbers(value());
        if (c.size() != 4) Usage("--crop takes X,Y,W,H");
        crop = {static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), static_cast<int32_t>(c[2]), static_cast<int32_t>(c[3])};
      } else Usage(("unknown option " + arg).c_str());
    } catch (const std::logic_error&) {
      Usage(("bad value for " + arg).c_str());
    }
  }
  if (options.width < 16 || options.height < 16 || fps < 1) Usage("the size must be at least 16 x 16 and --fps at least 1");
  if (crop.width > 0 && (crop.x < 0 || crop.y < 0 || crop.x + crop.width > options.width || crop.y + crop.height > options.height))
    Usage("--crop must lie inside the frame");
  if (shots.empty())
    for (int s = 1; s <= seconds; ++s) shots.push_back(s);

  try {
    LoadDropParameters(paramsPath);
    RainScene scene(options, LoadPicture(picturePath, options.width, options.height));
    if (unlit) _tracer_lighting = 0;
    std::filesystem::create_directories(out);
    const uint32_t frameMs = 1000 / fps;
    for (const double shot : shots) {
      const uint32_t at = static_cast<uint32_t>(shot * 1000);
      scene.RunUntil(at, frameMs);
      char name[64];
      std::snprintf(name, sizeof name, "frame_%07ums.png", at);
      const std::string path = (std::filesystem::path(out) / name).string();
      if (bolt) {
        Picture lit = scene.FrameBuffer();
        DrawBolt(lit, boltOptions);
        WritePng(Cut(lit, crop), path);
      } else {
        WritePng(Cut(scene.FrameBuffer(), crop), path);
      }
      std::printf("%s  %zu drops\n", path.c_str(), scene.System().DropCount());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rainframes: %s\n", e.what());
    return 1;
  }
  return 0;
}
