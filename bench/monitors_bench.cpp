// monitors_bench — what several monitors cost: one scene (one drawer, one drop system) over the
// whole desktop against one scene per monitor, in the same run.
//
// Two layouts: two 1280 x 720 monitors side by side (the desktop is 2560 x 720, nothing is
// uncovered) and 1920 x 1080 beside 1280 x 1024 (the desktop is 3200 x 1080; 1280 x 56 of it is
// on no monitor). The real rain with default options on the bundled picture, on a simulated
// clock, a frame per simulation step, after 60 simulated seconds. Per frame: processor time of
// the thread for the simulation and the tracing of every scene (presenting follows the traced
// tiles and is left out). The counters give the drops on the glass and the drops per
// megapixel that a monitor shows (the look of the rain), and the processor time to make the
// drawers at start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <time.h>
#include <vector>

#include "render/drawer.h"
#include "tools/rainframes/rain_scene.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Area {
  int32_t x, y, width, height;
};

const std::vector<Area> kLayouts[] = {
    {{0, 0, 1280, 720}, {1280, 0, 1280, 720}},
    {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
};

Area Bounds(const std::vector<Area>& monitors) {
  int32_t right = 0, bottom = 0;
  for (const Area& m : monitors) {
    right = std::max(right, m.x + m.width);
    bottom = std::max(bottom, m.y + m.height);
  }
  return {0, 0, right, bottom};
}

void BM_Monitors(benchmark::State& state) {
  const std::vector<Area>& monitors = kLayouts[state.range(0)];
  const bool perMonitor = state.range(1) != 0;
  std::vector<Area> sceneAreas = perMonitor ? monitors : std::vector<Area>{Bounds(monitors)};
  LoadDropParameters(DefaultDropParametersPath());
  // The start-up share that grows with the number of scenes: each drawer makes its templates.
  const double drawersStart = ThreadSeconds();
  for (const Area& area : sceneAreas) Drawer(area.width, area.height, 10);
  const double drawersSeconds = ThreadSeconds() - drawersStart;
  std::vector<std::unique_ptr<RainScene>> scenes;
  RainSceneOptions options;
  const uint32_t frameMs = uint32_t(1000 / options.speed);
  for (const Area& area : sceneAreas) {
    options.width = area.width;
    options.height = area.height;
    ++options.seed;
    scenes.push_back(std::make_unique<RainScene>(
        options, LoadPicture(DefaultPicturePath(), area.width, area.height)));
    scenes.back()->RunUntil(60'000, frameMs);
  }

  double seconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    for (auto& scene : scenes) {
      scene->Step(frameMs);
      scene->Draw();
    }
    seconds += ThreadSeconds() - start;
    ++frames;
  }
  double drops = 0, covered = 0, scenePixels = 0;
  for (auto& scene : scenes) drops += double(scene->System().DropCount());
  for (const Area& m : monitors) covered += double(m.width) * m.height;
  for (const Area& a : sceneAreas) scenePixels += double(a.width) * a.height;
  state.counters["frame_us"] = seconds / double(frames) * 1e6;
  state.counters["drawers_ms"] = drawersSeconds * 1e3;
  state.counters["drops"] = drops;
  // Drops fall evenly over a scene: this is their density on what the monitors show.
  state.counters["drops_per_Mpx"] = drops / (scenePixels * 1e-6);
  state.counters["us_per_shown_Mpx"] = seconds / double(frames) * 1e6 / (covered * 1e-6);
}

BENCHMARK(BM_Monitors)
    ->ArgNames({"layout", "per_monitor"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
