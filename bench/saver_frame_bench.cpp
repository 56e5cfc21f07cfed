// saver_frame_bench — what one frame of the saver costs, split as the frame loop runs it:
// simulation (DropSystem::Update), tracing (Drawer::Draw of the dirty rectangles, from the
// background surface into the frame, both made by the saver's display device) and
// presenting (the changed tiles of the frame copied into the window's surface, over SDL's
// dummy video driver: the copy the saver makes; the X server's own share is not in here).
//
// The real rain on the bundled picture, on a simulated clock, a frame per simulation step,
// after 60 simulated seconds so the glass is at its steady state. Default options (density
// 25, radius 4..7, speed 30) and the heaviest the settings allow (density 50, radius 1..10,
// speed 50), at 1920 x 1080 and 3840 x 2160. Times are processor time of this thread per
// frame, all three measured in the same frames; the counters give each part's share.
#include <benchmark/benchmark.h>

#include "bench/saver_frame_setup.h"

namespace {

void BM_SaverFrame(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  const bool heaviest = state.range(2) != 0;
  RainSceneOptions options;
  options.width = width;
  options.height = height;
  options.seed = 1;
  if (heaviest) {
    options.density = 50;
    options.minRadius = 1;
    options.radiusSpread = 9;
    options.speed = 50;
  }
  SaverFrameSetup setup(options);
  RainScene& scene = setup.scene;
  DDraw::Surface& frame = *setup.frame;

  double simulation = 0, tracing = 0, present = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    scene.Step(setup.frameMs);
    const double t1 = ThreadSeconds();
    for (const SurfaceRect& rect : scene.GetDrawer().dirtyRects()) frame.AddChangedRect(rect);
    scene.GetDrawer().Draw(frame, *setup.background);
    const double t2 = ThreadSeconds();
    setup.screen->Flip();
    const double t3 = ThreadSeconds();
    simulation += t1 - t0;
    tracing += t2 - t1;
    present += t3 - t2;
    ++frames;
  }
  const double total = simulation + tracing + present;
  state.counters["sim_us"] = simulation / double(frames) * 1e6;
  state.counters["trace_us"] = tracing / double(frames) * 1e6;
  state.counters["present_us"] = present / double(frames) * 1e6;
  state.counters["sim_share"] = simulation / total;
  state.counters["trace_share"] = tracing / total;
  state.counters["present_share"] = present / total;
  state.counters["drops"] = double(scene.System().DropCount());
  // Processor share of one core when a frame is drawn for every step.
  state.counters["core_share_at_speed"] = total / double(frames) * options.speed;
}

BENCHMARK(BM_SaverFrame)
    ->ArgNames({"width", "height", "heaviest"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
