// A saver frame with a visible lightning bolt against the same frame without it, 32 bpp, at
// 1920 x 1080 and 3840 x 2160. The frame is what the saver does each frame: trace the rain's
// dirty rectangles from the background into the frame surface and present them (copy them to
// the screen surface). The bolt frame adds the lightning steps: save the bolt's rectangle,
// rasterise the mesh, present that rectangle too, and restore it after presenting; once with
// the view's own rasteriser and once with SDL's software renderer, which it replaces on 32 bpp.
// The rain is a fixed scene (old tracks and drops that moved this frame, density scaled with the
// screen area); the bolt is grown from a fixed seed down the whole height.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "lightning/lightning_generator.h"
#include "lightning/lightning_view_sdl.h"
#include "platform/random.h"
#include "render/drawer.h"
#include "render/tracer.h"
#include "tools/lightningtexture/lightning_texture.h"

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface NewSurface(int width, int height) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888));
}

SurfaceDesc Desc(SDL_Surface* surface) {
  return SurfaceDesc{32, surface->pitch, surface->w, surface->h,
                     static_cast<uint8_t*>(surface->pixels)};
}

struct Frame {
  int width, height;
  Drawer drawer;
  std::vector<SurfaceRect> rects;
  Surface background = NewSurface(width, height);
  Surface frame = NewSurface(width, height);
  Surface screen = NewSurface(width, height);
  std::unique_ptr<Lightning> bolt;
  std::unique_ptr<LightningView> view;

  Frame(int w, int h) : width(w), height(h), drawer(w, h, 10) {
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> x(0, w - 1), y(0, h - 1), radius(1, 10);
    const int scale = w * h / (1920 * 1080);
    int32_t l, t, r, b;
    for (int i = 0; i < 1500 * scale; ++i) {
      const int tx = x(rng), ty = y(rng), tr = radius(rng);
      for (int step = 0; step < 120; step += 2)
        drawer.PlaceTemplate(tx + (step / 40) % 2, ty + step, tr, 0, kTrackTemplates, &l, &t, &r, &b);
    }
    for (int i = 0; i < 600 * scale; ++i) {
      const int dx = x(rng), dy = y(rng), dr = radius(rng), moved = 1 + i % 4;
      drawer.PlaceTemplate(dx, dy - moved, dr, 0, kTrackTemplates, &l, &t, &r, &b);
      drawer.PlaceTemplate(dx, dy, dr, moved, kDropTemplates, &l, &t, &r, &b);
      SurfaceRect rect{dx - dr, dy + dr - 1, dx + dr - 1, dy - dr - moved - moved};
      rect.left = std::max(rect.left, 0), rect.top = std::max(rect.top, 0);
      rect.right = std::min(rect.right, w - 1), rect.bottom = std::min(rect.bottom, h - 1);
      if (rect.right >= rect.left && rect.bottom >= rect.top) rects.push_back(rect);
    }
    std::mt19937 pixels(7);
    auto* bytes = static_cast<uint8_t*>(background->pixels);
    for (size_t i = 0; i < static_cast<size_t>(background->pitch) * h; ++i) bytes[i] = pixels() & 0x7F;
    std::memcpy(frame->pixels, background->pixels, static_cast<size_t>(background->pitch) * h);
    TracerStartUp(0xFF0000, 0xFF00, 0xFF);

    Random::Seed(20261213);
    bolt = LightningGenerator(LightningGeneratorParameters{}
                                  .SetDefaults()
                                  .SetStart(static_cast<float>(w / 2), 0)
                                  .SetYLimit(static_cast<float>(h))
                                  .SetColor(0x00FFFFFF))
               .Generate();
    bolt->SetVisible(true);
    const std::vector<uint8_t> texture = EncodeRle8Bitmap(
        LightningTextureAlpha(), kLightningTextureWidth, kLightningTextureHeight);
    view = std::make_unique<LightningView>(frame.get(), texture);
    view->SetLightning(bolt.get());
  }

  void Present(const SDL_Rect& rect) {
    SDL_Rect from = rect, to = rect;
    SDL_BlitSurface(frame.get(), &from, screen.get(), &to);
  }

  void Rain() {
    SurfaceDesc d = Desc(frame.get()), s = Desc(background.get());
    for (const SurfaceRect& rect : rects) drawer.surface().RenderRect(rect, &d, &s);
    for (const SurfaceRect& rect : rects)
      Present({rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1});
  }

  void Bolt() {
    view->Draw();
    const LightningBounds& b = view->GetSavedBounds();
    Present({b.left, b.top, b.right - b.left, b.bottom - b.top});
    view->RestoreBackground();
  }
};

void Report(benchmark::State& state, Frame& frame) {
  const LightningBounds bounds = MeshBounds(BuildLightningMesh(*frame.bolt));
  state.counters["bolt_rect_px"] =
      static_cast<double>(bounds.right - bounds.left) * (bounds.bottom - bounds.top);
  state.counters["dirty_rects"] = static_cast<double>(frame.rects.size());
}

void BM_FrameWithoutBolt(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    frame.Rain();
    benchmark::ClobberMemory();
  }
  Report(state, frame);
}

void BM_FrameWithBolt(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    frame.Rain();
    frame.Bolt();
    benchmark::ClobberMemory();
  }
  Report(state, frame);
}

// The same with SDL's own software renderer drawing the triangles.
void BM_FrameWithBoltSdlRenderer(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  frame.view->UseSdlRasterizer();
  for (auto _ : state) {
    frame.Rain();
    frame.Bolt();
    benchmark::ClobberMemory();
  }
  Report(state, frame);
}

// The lightning steps alone, to see where a bolt frame's time goes.
void BM_BoltOnly(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    frame.Bolt();
    benchmark::ClobberMemory();
  }
  Report(state, frame);
}

}  // namespace

BENCHMARK(BM_FrameWithoutBolt)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithBolt)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithBoltSdlRenderer)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoltOnly)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
