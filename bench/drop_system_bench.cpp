// drop_system_bench — the cost of one simulation step as a storm goes on.
//
// A storm at 3840 x 2160 (density 50, radius 1..10, speed 50, default wind, seed 1) runs for
// ten simulated minutes with the real drawer and tracer, a frame every 20 ms (one step each).
// After 1, 5 and 10 minutes the next 500 steps are timed (DropSystem::Update only; the
// drawing between them is not timed), in processor time of this thread, so that other work on
// a shared machine does not count. Reported per checkpoint: the time of a step, the number
// of drops, and the step time relative to the 1-minute checkpoint of the same storm.
//
// The same storm runs twice, side by side in one run: once with the drop system as built
// (FindDropAt answered from its grid) and once with FindDropAt replaced by a scan of every
// drop in creation order, the plain reading of the rule, to show what the grid buys.
#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <memory>

#include "tools/rainframes/rain_scene.h"

namespace {

constexpr uint32_t kFrameMs = 20;
constexpr int kTimedSteps = 500;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class ScanningDropSystem final : public SimulatedClockDropSystem {
 public:
  using SimulatedClockDropSystem::SimulatedClockDropSystem;
  Drop* FindDropAt(int32_t x, int32_t y, int32_t r) override {
    const Drop* found = nullptr;
    ForEachDrop([&](const Drop& d) {
      if (found == nullptr && !HasEnded(d) && d.Overlaps(x, y, r)) found = &d;
    });
    return const_cast<Drop*>(found);
  }
};

struct Storm {
  explicit Storm(bool scan) {
    LoadDropParameters(DefaultDropParametersPath());
    RainSceneOptions options;
    options.width = 3840;
    options.height = 2160;
    options.density = 50;
    options.minRadius = 1;
    options.radiusSpread = 9;
    options.speed = 50;
    options.seed = 1;
    DropSystemFactory factory;
    if (scan) {
      factory = [](int32_t w, int32_t h, IDrawer& drawer) { return std::make_unique<ScanningDropSystem>(w, h, drawer); };
    }
    scene = std::make_unique<RainScene>(options, LoadPicture(DefaultPicturePath(), options.width, options.height), factory);
  }
  std::unique_ptr<RainScene> scene;
  double stepAtOneMinute = 0;
};

Storm& StormFor(bool scan) {
  static std::map<bool, std::unique_ptr<Storm>> storms;
  std::unique_ptr<Storm>& storm = storms[scan];
  if (!storm) storm = std::make_unique<Storm>(scan);
  return *storm;
}

void BM_StormStep(benchmark::State& state) {
  const int minute = static_cast<int>(state.range(0));
  const bool scan = state.range(1) != 0;
  Storm& storm = StormFor(scan);
  RainScene& scene = *storm.scene;
  scene.RunUntil(static_cast<uint32_t>(minute) * 60'000, kFrameMs);

  double total = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    scene.Step(kFrameMs);
    const double seconds = ThreadSeconds() - start;
    state.SetIterationTime(seconds);
    total += seconds;
    scene.Draw();
  }
  const double perStep = total / static_cast<double>(state.iterations());
  if (minute == 1) storm.stepAtOneMinute = perStep;
  state.counters["drops"] = static_cast<double>(scene.System().DropCount());
  state.counters["vs_1min"] = storm.stepAtOneMinute > 0 ? perStep / storm.stepAtOneMinute : 0;
  state.SetLabel(scan ? "FindDropAt by scan" : "FindDropAt by grid");
}

BENCHMARK(BM_StormStep)
    ->ArgNames({"minute", "scan"})
    ->Args({1, 0})->Args({5, 0})->Args({10, 0})
    ->Args({1, 1})->Args({5, 1})->Args({10, 1})
    ->Iterations(kTimedSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
