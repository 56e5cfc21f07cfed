// rain_scene.h — the real rain over a picture, on a simulated clock, without a display.
//
// Provides:
//   Picture            32-bit 0x00RRGGBB pixels, row 0 at the top
//   LoadPicture        reads a PNG, JPEG or BMP (stb_image) and scales it to fill a size
//   WritePng           writes a picture as an RGB PNG (stb_image_write)
//   LoadDropParameters reads a drop parameter text file, supplies and sets it up (cap 8)
//   RainSceneOptions   the rain options, as the settings dialog offers them
//   SimulatedClockDropSystem  the DropSystem on a clock that moves only when told
//   RainScene          Drawer, tracer, DropSystem and two pixel buffers (frame, background):
//                      Frame() advances the clock by one frame, runs DropSystem::Update and
//                      Drawer::Draw exactly as the saver's frame loop does
//
// Everything is seeded: the same options and seed give the same frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rain/drop_system.h"
#include "render/drawer.h"
#include "render/pixel_buffer.h"

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Throws std::runtime_error naming the file when it cannot be read.
Picture LoadPicture(const std::string& path, int32_t width, int32_t height);
void WritePng(const Picture& picture, const std::string& path);
void LoadDropParameters(const std::string& path);

// The picture and the parameter table that ship with the saver, in the source tree.
std::string DefaultPicturePath();
std::string DefaultDropParametersPath();

struct RainSceneOptions {
  int32_t width = 1280, height = 720;
  int32_t density = 25;
  int32_t windForce = 120;
  double windDirectionDegrees = 135;
  int32_t minRadius = 4, radiusSpread = 3;
  int32_t speed = 30;
  bool gradual = false;
  uint32_t seed = 1;
};

class SimulatedClockDropSystem : public DropSystem {
 public:
  SimulatedClockDropSystem(int32_t width, int32_t height, IDrawer& drawer) : DropSystem(width, height, drawer, 0) {}
  uint32_t Clock() override { return now; }
  uint32_t now = 0;
};

// Makes the scene's drop system; the benchmarks pass variants of it.
using DropSystemFactory =
    std::function<std::unique_ptr<SimulatedClockDropSystem>(int32_t width, int32_t height, IDrawer& drawer)>;

class RainScene {
 public:
  // Seeds the random source; the drop parameters must be set up already.
  RainScene(const RainSceneOptions& options, Picture background, const DropSystemFactory& makeSystem = {});
  ~RainScene();

  // One frame `frameMs` after the last: at most one simulation step, then the drawing.
  void Frame(uint32_t frameMs);
  // Frames of frameMs until the clock reaches `ms`.
  void RunUntil(uint32_t ms, uint32_t frameMs);
  // Only the simulation half of Frame, for timing it apart from the drawing.
  void Step(uint32_t frameMs);
  void Draw();

  uint32_t Now() const;
  const Picture& FrameBuffer() const { return frame_; }
  DropSystem& System();
  Drawer& GetDrawer() { return drawer_; }

 private:
  class MemoryBuffer;
  class Options;

  Picture frame_, background_;
  Drawer drawer_;
  std::unique_ptr<MemoryBuffer> frameBuffer_, backgroundBuffer_;
  std::unique_ptr<Options> options_;
  std::unique_ptr<SimulatedClockDropSystem> system_;
};
