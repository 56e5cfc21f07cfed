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
//
// BM_FindDropAt times the lookup alone over N drops resting at random on the same screen
// (N = 500 to 16000), grid against scan: what a step would pay per lookup if resting drops
// piled up by the thousand.
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <map>
#include <vector>
#include <memory>

#include "platform/random.h"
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

// Lookups touch no water; the drops only need a drawer to be made with.
class NoWater final : public IDrawer {
 public:
  int AddDirtyRect(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  uint8_t HeightAt(int32_t, int32_t) override { return 0; }
  int32_t PlaceTemplate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*, int32_t*) override { return 0; }
  int32_t BlendTemplate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*, int32_t*) override { return 0; }
};

class RestingDrops final : public SimulatedClockDropSystem {
 public:
  RestingDrops(IDrawer& drawer, int count) : SimulatedClockDropSystem(3840, 2160, drawer) {
    for (int i = 0; i < count; ++i) {
      AdoptDrop(std::make_unique<Drop>(0, 0, -1, -1, Random::Uniform(3840), Random::Uniform(2160),
                                       1 + Random::Uniform(9), drawer));
    }
  }
  Drop* Scan(int32_t x, int32_t y, int32_t r) {
    const Drop* found = nullptr;
    ForEachDrop([&](const Drop& d) {
      if (found == nullptr && !HasEnded(d) && d.Overlaps(x, y, r)) found = &d;
    });
    return const_cast<Drop*>(found);
  }
};

void BM_FindDropAt(benchmark::State& state) {
  LoadDropParameters(DefaultDropParametersPath());
  Random::Seed(1);
  NoWater water;
  RestingDrops system(water, static_cast<int>(state.range(0)));
  const bool scan = state.range(1) != 0;
  std::vector<std::array<int32_t, 2>> points(4096);
  for (auto& p : points) p = {Random::Uniform(3840), Random::Uniform(2160)};
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto& p = points[i++ % points.size()];
    Drop* d = scan ? system.Scan(p[0], p[1], 5) : system.FindDropAt(p[0], p[1], 5);
    found += d != nullptr;
    benchmark::DoNotOptimize(d);
  }
  state.counters["hit_rate"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetLabel(scan ? "scan" : "grid");
}

BENCHMARK(BM_FindDropAt)
    ->ArgNames({"resting", "scan"})
    ->ArgsProduct({{500, 2000, 8000, 16000}, {0, 1}})
    ->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
