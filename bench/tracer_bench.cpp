// The tracer on what a real frame traces: a 1920 x 1080 surface streaked with old tracks, drop
// bodies of radius 1..10 over it, and the rectangles moving drops report (mostly wet points).
// Side by side: the production tracer (lit as in use, and unlit), the plain reference, and the
// memory floor (copy the same-position source pixel under every wet point).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/drawer.h"
#include "render/tracer.h"
#include "tests/render/reference_tracer.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Scene {
  Drawer drawer{kWidth, kHeight, 10};
  std::vector<SurfaceRect> rects;
  int64_t wet = 0;  // wet points summed over the rectangles

  Scene() {
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), radius(1, 10);
    int32_t l, t, r, b;
    for (int i = 0; i < 1500; ++i) {  // old tracks: runs of the track template down the glass
      const int tx = x(rng), ty = y(rng), tr = radius(rng);
      for (int step = 0; step < 120; step += 2)
        drawer.PlaceTemplate(tx + (step / 40) % 2, ty + step, tr, 0, kTrackTemplates, &l, &t, &r, &b);
    }
    for (int i = 0; i < 600; ++i) {  // drops that moved this frame by a few pixels
      const int dx = x(rng), dy = y(rng), dr = radius(rng), moved = 1 + i % 4;
      drawer.PlaceTemplate(dx, dy - moved, dr, 0, kTrackTemplates, &l, &t, &r, &b);
      drawer.PlaceTemplate(dx, dy, dr, moved, kDropTemplates, &l, &t, &r, &b);
      SurfaceRect rect{dx - dr, dy + dr - 1, dx + dr - 1, dy - dr - moved - moved};
      rect.left = std::max(rect.left, 0), rect.top = std::max(rect.top, 0);
      rect.right = std::min(rect.right, kWidth - 1), rect.bottom = std::min(rect.bottom, kHeight - 1);
      if (rect.right < rect.left || rect.bottom < rect.top) continue;
      rects.push_back(rect);
    }
    for (const SurfaceRect& rect : rects)
      for (int yy = rect.top; yy <= rect.bottom; ++yy)
        for (int xx = rect.left; xx <= rect.right; ++xx) wet += drawer.HeightAt(xx, yy) != 0;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

struct Buffers {
  explicit Buffers(int bpp) : bytes(bpp / 8), pitch(kWidth * bytes), source(pitch * kHeight), dest(pitch * kHeight) {
    std::mt19937 rng(7);
    for (auto& byte : source) byte = static_cast<uint8_t>(rng());
    dest = source;
  }
  SurfaceDesc Desc(std::vector<uint8_t>& memory) const { return SurfaceDesc{bytes * 8, pitch, kWidth, kHeight, memory.data()}; }
  int bytes, pitch;
  std::vector<uint8_t> source, dest;
};

struct Format {
  uint32_t r, g, b;
};
Format FormatFor(int bpp) { return bpp == 16 ? Format{0xF800, 0x07E0, 0x001F} : Format{0xFF0000, 0xFF00, 0xFF}; }

// Time per wet point in nanoseconds: an inverted rate over wet points counted in billions.
void Report(benchmark::State& state, const Scene& scene) {
  state.counters["wet_px"] = static_cast<double>(scene.wet);
  state.counters["ns_per_wet_px"] =
      benchmark::Counter(static_cast<double>(scene.wet) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Production(benchmark::State& state, int32_t lighting) {
  Scene& scene = TheScene();
  const int bpp = static_cast<int>(state.range(0));
  Buffers buffers(bpp);
  const Format f = FormatFor(bpp);
  TracerStartUp(f.r, f.g, f.b);
  _tracer_lighting = lighting;
  SurfaceDesc d = buffers.Desc(buffers.dest), s = buffers.Desc(buffers.source);
  Surface& surface = scene.drawer.surface();
  for (auto _ : state) {
    for (const SurfaceRect& rect : scene.rects) surface.RenderRect(rect, &d, &s);
    benchmark::ClobberMemory();
  }
  Report(state, scene);
}

void BM_Production(benchmark::State& state) { Production(state, 1); }
// The same with the lighting step off: what lighting costs.
void BM_ProductionUnlit(benchmark::State& state) { Production(state, 0); }

void BM_Reference(benchmark::State& state) {
  Scene& scene = TheScene();
  const int bpp = static_cast<int>(state.range(0));
  Buffers buffers(bpp);
  const Format f = FormatFor(bpp);
  reference::tracer_init(f.r, f.g, f.b);
  TracerStartUp(f.r, f.g, f.b);  // the light in use
  reference::switches = reference::Switches{8, 1, 1, 1, CosnTable(), L_zx_x, L_zx_z, L_zy_y, L_zy_z};
  SurfaceDesc d = buffers.Desc(buffers.dest), s = buffers.Desc(buffers.source);
  SurfacePoint* points = scene.drawer.surface().points();
  for (auto _ : state) {
    for (const SurfaceRect& rect : scene.rects)
      reference::trace(rect.left, rect.top, rect.right, rect.bottom, points + rect.top * kWidth + rect.left, kWidth,
                       kHeight, &d, &s);
    benchmark::ClobberMemory();
  }
  Report(state, scene);
}

// The least any tracer must do: look at each point and move one pixel for each wet one.
void BM_MemoryFloor(benchmark::State& state) {
  Scene& scene = TheScene();
  const int bpp = static_cast<int>(state.range(0));
  Buffers buffers(bpp);
  const int bytes = buffers.bytes, pitch = buffers.pitch;
  const SurfacePoint* points = scene.drawer.surface().points();
  for (auto _ : state) {
    for (const SurfaceRect& rect : scene.rects)
      for (int y = rect.top; y <= rect.bottom; ++y) {
        const SurfacePoint* p = points + y * kWidth;
        const uint8_t* src = buffers.source.data() + y * pitch;
        uint8_t* dst = buffers.dest.data() + y * pitch;
        for (int x = rect.left; x <= rect.right; ++x)
          if (p[x].height != 0) std::memcpy(dst + x * bytes, src + x * bytes, static_cast<size_t>(bytes));
      }
    benchmark::ClobberMemory();
  }
  Report(state, scene);
}

}  // namespace

BENCHMARK(BM_Production)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductionUnlit)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryFloor)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
