// A saver frame with a visible lightning bolt against the same frame without it, 32 bpp, at
// 1920 x 1080 and 3840 x 2160, as the saver's frame loop runs it: the real rain on the bundled
// picture on a simulated clock (default options, after 60 simulated seconds), one frame per
// simulation step: DropSystem::Update, Drawer::Draw of the dirty rectangles, the flip of the
// changed tiles into the window surface (SDL's dummy video driver).
// The bolt frame adds the lightning steps on a bolt grown from a fixed seed down the whole
// height: save the rectangles of the bolt's pieces, rasterise, mark it changed, flip, restore it and mark it
// again. Once with the view's own rasteriser and once with SDL's software renderer, which it
// replaces on 32 bpp. Times are processor time of the thread per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/saver_frame_setup.h"
#include "lightning/lightning_generator.h"
#include "lightning/lightning_view_sdl.h"
#include "platform/random.h"
#include "tools/lightningtexture/lightning_texture.h"

namespace {

enum class Bolt { kNone, kOwnRasterizer, kSdlRenderer };

// As the saver does it.
void MarkChanged(DDraw::Surface& frame, const LightningView& view) {
  if (!view.WasDrawn()) return;
  for (const LightningBounds& b : view.GetPieceBounds())
    frame.AddChangedRect(SurfaceRect{b.left, b.bottom - 1, b.right - 1, b.top});
}

void BM_SaverFrame(benchmark::State& state, Bolt bolt_kind) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  RainSceneOptions options;
  options.width = width;
  options.height = height;
  SaverFrameSetup setup(options);
  RainScene& scene = setup.scene;
  DDraw::Surface& frame = *setup.frame;

  Random::Seed(20261213);
  std::unique_ptr<Lightning> bolt = LightningGenerator(LightningGeneratorParameters{}
                                                           .SetDefaults()
                                                           .SetStart(float(width / 2), 0)
                                                           .SetYLimit(float(height))
                                                           .SetColor(0x00FFFFFF))
                                        .Generate();
  bolt->SetVisible(bolt_kind != Bolt::kNone);
  LightningView view(frame.GetSdlSurface(),
                     EncodeRle8Bitmap(LightningTextureAlpha(), kLightningTextureWidth,
                                      kLightningTextureHeight));
  if (bolt_kind == Bolt::kSdlRenderer) view.UseSdlRasterizer();
  view.SetLightning(bolt.get());

  double seconds = 0, drawing = 0, flipping = 0, restoring = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    scene.Step(setup.frameMs);
    for (const SurfaceRect& rect : scene.GetDrawer().dirtyRects()) frame.AddChangedRect(rect);
    scene.Draw();
    const double t1 = ThreadSeconds();
    view.Draw();
    MarkChanged(frame, view);
    const double t2 = ThreadSeconds();
    setup.screen->Flip();
    const double t3 = ThreadSeconds();
    view.RestoreBackground();
    MarkChanged(frame, view);
    const double end = ThreadSeconds();
    seconds += end - start;
    drawing += t2 - t1;
    flipping += t3 - t2;
    restoring += end - t3;
    ++frames;
  }
  // The bolt's own steps: Draw (keep what it covers and add the bolt), the flip (the rain's
  // tiles and the bolt's), and the restore; a restore copies as much as Draw kept.
  state.counters["frame_us"] = seconds / double(frames) * 1e6;
  state.counters["bolt_draw_us"] = drawing / double(frames) * 1e6;
  state.counters["flip_us"] = flipping / double(frames) * 1e6;
  state.counters["bolt_restore_us"] = restoring / double(frames) * 1e6;
  const LightningBounds bounds = MeshBounds(BuildLightningMesh(*bolt));
  state.counters["bolt_rect_px"] = double(bounds.right - bounds.left) * (bounds.bottom - bounds.top);
  const LightningMesh mesh = BuildLightningMesh(*bolt);
  double covered = 0;  // the triangles' area, overlaps counted twice
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const LightningVertex& a = mesh.vertices[mesh.indices[i]];
    const LightningVertex& b = mesh.vertices[mesh.indices[i + 1]];
    const LightningVertex& c = mesh.vertices[mesh.indices[i + 2]];
    covered += std::abs((b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx)) / 2;
  }
  state.counters["bolt_triangles_px"] = covered;
  // The pieces' rectangles, overlaps counted twice: what the view copies away and back where
  // SDL draws. Our rasteriser keeps only the covered pixels, about bolt_triangles_px.
  double saved = 0;
  for (const LightningBounds& piece : PieceBounds(mesh)) {
    const LightningBounds b = ClipBounds(piece, width, height);
    saved += double(b.right - b.left) * (b.bottom - b.top);
  }
  state.counters["bolt_saved_px"] = saved;
  state.counters["drops"] = double(scene.System().DropCount());
}

}  // namespace

BENCHMARK_CAPTURE(BM_SaverFrame, without_bolt, Bolt::kNone)
    ->Args({1920, 1080})->Args({3840, 2160})->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SaverFrame, with_bolt, Bolt::kOwnRasterizer)
    ->Args({1920, 1080})->Args({3840, 2160})->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SaverFrame, with_bolt_sdl_renderer, Bolt::kSdlRenderer)
    ->Args({1920, 1080})->Args({3840, 2160})->Iterations(300)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
