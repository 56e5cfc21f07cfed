// The production tracer against the plain reference, byte for byte, over random surfaces, surfaces
// built from real templates, random rectangles, every depth, every switch combination and many
// directions of the light.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/drawer.h"
#include "render/tracer.h"
#include "tests/render/pixel_test_buffer.h"
#include "tests/render/reference_tracer.h"

namespace {

// Each depth in several channel layouts, including reversed order, channels in the top bytes and
// 4-bit channels starting at bit 0.
constexpr PixelFormat kAllFormats[] = {
    {8, 0, 0, 0},
    {16, 0xF800, 0x07E0, 0x001F},
    {16, 0x7C00, 0x03E0, 0x001F},
    {16, 0x000F, 0x00F0, 0x0F00},
    {16, 0x03E0, 0xFC00, 0x001F},  // red right above blue: too tight to pack, the plain path
    {24, 0xFF0000, 0x00FF00, 0x0000FF},
    {24, 0x0000FF, 0x00FF00, 0xFF0000},
    {32, 0xFF0000, 0x00FF00, 0x0000FF},
    {32, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {32, 0xFFFFFFFF, 0x80000001, 0x80000000},  // masks a display never has: a result all the same
};

// Whether the points grid is filled at random or by the Drawer's templates.
enum class Wetting { kRandomPoints, kTemplates };

struct Scenario {
  PixelFormat format;
  Wetting wetting;
  int anti_alias;
  int tracks;
  int lighting;
};

// About a quarter of the points stay dry; of the wet ones, a quarter are tracks with nz 1, a
// quarter take any byte values, and half look like drops with small tilts and nz from 10 to 70.
std::vector<SurfacePoint> RandomPoints(int w, int h, std::mt19937& rng) {
  std::vector<SurfacePoint> points(static_cast<size_t>(w) * h);
  std::uniform_int_distribution<int> wet(0, 3), height(1, 14), normal(-128, 127), small(-30, 30);
  for (SurfacePoint& p : points) {
    if (wet(rng) == 0) continue;
    const int kind = wet(rng);
    if (kind == 0) {
      p = SurfacePoint{1, 0, 0, 1};
    } else if (kind == 1) {  // anything a byte can hold, nz 0 and negative included
      p = SurfacePoint{static_cast<uint8_t>(normal(rng) & 0xFF), static_cast<int8_t>(normal(rng)),
                       static_cast<int8_t>(normal(rng)), static_cast<int8_t>(normal(rng))};
    } else {
      p = SurfacePoint{static_cast<uint8_t>(height(rng)), static_cast<int8_t>(small(rng)),
                       static_cast<int8_t>(small(rng)), static_cast<int8_t>(40 + small(rng))};
    }
  }
  return points;
}

// Sixty random placements and blends, with centres up to 12 pixels past the edges and stretches
// from -2 to 12, so clipping and clamping are both exercised; returns a copy of the w by h points.
std::vector<SurfacePoint> TemplatePoints(int w, int h, std::mt19937& rng) {
  Drawer drawer(w, h, 10);
  std::uniform_int_distribution<int> x(-12, w + 12), y(-12, h + 12), r(1, 10), b(-2, 12), coin(0, 2);
  int32_t l, t, rr, bb;
  for (int i = 0; i < 60; ++i) {
    const int set = coin(rng) == 0 ? kTrackTemplates : kDropTemplates;
    if (coin(rng) == 0)
      drawer.BlendTemplate(x(rng), y(rng), r(rng), b(rng), set, &l, &t, &rr, &bb);
    else
      drawer.PlaceTemplate(x(rng), y(rng), r(rng), b(rng), set, &l, &t, &rr, &bb);
  }
  return std::vector<SurfacePoint>(drawer.surface().points(), drawer.surface().points() + static_cast<size_t>(w) * h);
}

class TracerAgainstReference : public ::testing::TestWithParam<Scenario> {};

TEST_P(TracerAgainstReference, ByteIdentical) {
  const Scenario s = GetParam();
  // The generator is seeded from the scenario, so a failure repeats with the same parameters.
  std::mt19937 rng(static_cast<uint32_t>(s.format.bpp * 131 + s.format.red + static_cast<int>(s.wetting) * 7 +
                                         s.anti_alias * 3 + s.tracks));
  for (int round = 0; round < 6; ++round) {
    const int w = std::uniform_int_distribution<int>(1, 70)(rng);
    const int h = std::uniform_int_distribution<int>(1, 50)(rng);
    auto points = s.wetting == Wetting::kRandomPoints ? RandomPoints(w, h, rng) : TemplatePoints(w, h, rng);
    TestBuffer source(w, h, s.format.bpp), fast(w, h, s.format.bpp), plain(w, h, s.format.bpp);
    // The source gets a new fill each round, and both destinations start from the same fill, so
    // any difference comes from the tracers.
    source.FillDistinct(static_cast<uint32_t>(rng()));
    fast.FillDistinct(7);
    plain.FillDistinct(7);

    TracerStartUp(s.format.red, s.format.green, s.format.blue);
    _tracer_anti_alias = s.anti_alias;
    _tracer_tracks = s.tracks;
    _tracer_lighting = s.lighting;
    if (round > 0) {  // the light in use first, then any direction, straight on and edge-on included
      std::uniform_int_distribution<int> component(-128, 127);
      // Round 3 sets z to 0, and dividing y by 1 to 3 pulls some lights toward the x-z plane.
      TracerSetLight({static_cast<int8_t>(component(rng)), static_cast<int8_t>(component(rng) / (round % 3 + 1)),
                      static_cast<int8_t>(round == 3 ? 0 : component(rng))});
    }
    reference::tracer_init(s.format.red, s.format.green, s.format.blue);
    // The reference takes the production tracer's table and projected light, so both tracers use
    // the same numbers and only their arithmetic is compared.
    reference::switches = reference::Switches{8, s.anti_alias, s.tracks, s.lighting, CosnTable(), L_zx_x, L_zx_z, L_zy_y, L_zy_z};
    // Both generators start equal; matching Seeds after each call show that both drew the same
    // sequence.
    Seed = reference::Seed = static_cast<uint32_t>(rng());

    for (int call = 0; call < 25; ++call) {
      std::uniform_int_distribution<int> cx(0, w - 1), cy(0, h - 1);
      int left = cx(rng), right = cx(rng), top = cy(rng), bottom = cy(rng);
      if (left > right) std::swap(left, right);
      if (top > bottom) std::swap(top, bottom);
      // The first call covers the whole grid; the later ones use random rectangles with their
      // corners put in order.
      if (call == 0) left = 0, top = 0, right = w - 1, bottom = h - 1;
      SurfaceDesc fd = fast.Desc(), pd = plain.Desc(), sd = source.Desc();
      // Points are passed from the rectangle's top-left, the offset both tracers expect.
      _trace(left, top, right, bottom, &points[top * w + left], w, h, &fd, &sd);
      reference::trace(left, top, right, bottom, &points[top * w + left], w, h, &pd, &sd);
      // Whole buffers are compared, padding included, so a write outside the rectangle also fails.
      // Later calls trace over earlier results, which stay identical as long as every assertion
      // has passed.
      ASSERT_EQ(fast.memory(), plain.memory()) << "round " << round << " call " << call << " " << w << "x" << h
                                               << " rect " << left << "," << top << "-" << right << "," << bottom;
      ASSERT_EQ(Seed, reference::Seed);
    }
  }
  // Restores the default masks and switches for later tests.
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
}

// 10 formats times 2 wettings times 2 values for each of three switches: 160 scenarios.
std::vector<Scenario> AllScenarios() {
  std::vector<Scenario> all;
  for (const PixelFormat& f : kAllFormats)
    for (Wetting wetting : {Wetting::kRandomPoints, Wetting::kTemplates})
      for (int anti_alias : {1, 0})
        for (int tracks : {1, 0})
          for (int lighting : {1, 0}) all.push_back(Scenario{f, wetting, anti_alias, tracks, lighting});
  return all;
}

INSTANTIATE_TEST_SUITE_P(AllDepthsAndSwitches, TracerAgainstReference, ::testing::ValuesIn(AllScenarios()),
                         [](const auto& info) {
                           const Scenario& s = info.param;
                           char name[96];
                           std::snprintf(name, sizeof name, "bpp%d_r%X_%s_aa%d_tracks%d_lit%d", s.format.bpp,
                                         s.format.red, s.wetting == Wetting::kTemplates ? "templates" : "random",
                                         s.anti_alias, s.tracks, s.lighting);
                           return std::string(name);
                         });

}  // namespace
