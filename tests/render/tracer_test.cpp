/*
 * Checks the production tracer piece by piece on small surfaces whose results can be worked out by
 * hand. The tests cover refraction offsets and wrapping, 32-bit wrap-around at extreme depths,
 * track jitter and its generator, and the rejection of unknown depths. They also cover when the
 * lighting hook runs, the filter pass on uniform pictures, the built-in lighting step, the shifts
 * and masks from start-up, and the start-up defaults and table. The tracer keeps its switches,
 * masks, light and Seed in globals, so each test sets what it needs and restores the defaults
 * through TracerStartUp or the fixture's TearDown.
 */
#include "render/tracer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "render/drawer.h"
#include "tests/render/pixel_test_buffer.h"

namespace {

// Large enough for interior points with all eight neighbours, small enough that modest offsets
// wrap.
constexpr int kW = 8, kH = 6;

// One tracer call over a small surface, with the switches at a known state.
class Tracer : public ::testing::TestWithParam<PixelFormat> {
 protected:
  // The case loops below call SetUp again to refill both buffers; SetUp does not touch points.
  void SetUp() override {
    const PixelFormat f = GetParam();
    TracerStartUp(f.red, f.green, f.blue);
    _tracer_anti_alias = 0;  // the track pass only touches height-1 points
    _tracer_tracks = 0;
    _tracer_lighting = 0;    // refraction alone; the lighting step has tests of its own
    source.FillDistinct(0x1234);
    destination.FillDistinct(0xBEEF);
  }
  // Restores the masks, the light in use and both light hooks, which TracerLighting replaces.
  void TearDown() override {
    TracerStartUp(0xFF0000, 0xFF00, 0xFF);
    TracerSetLight(kLightDirection);
    _tracer_light16 = light16;
    _tracer_light24 = light24;
  }
  void TraceAll() {
    SurfaceDesc d = destination.Desc(), s = source.Desc();
    _trace(0, 0, kW - 1, kH - 1, points.data(), kW, kH, &d, &s);
  }
  SurfacePoint& At(int x, int y) { return points[y * kW + x]; }

  // Value-initialised, so every point starts dry.
  std::vector<SurfacePoint> points = std::vector<SurfacePoint>(kW * kH);
  TestBuffer source{kW, kH, GetParam().bpp};
  TestBuffer destination{kW, kH, GetParam().bpp};
};

TEST_P(Tracer, DryRectangleLeavesTheDestinationAlone) {
  // With no wet point neither pass writes, even with anti-aliasing on, so every byte, padding
  // included, stays the same.
  const auto before = destination.memory();
  _tracer_anti_alias = 1;
  TraceAll();
  EXPECT_EQ(destination.memory(), before);
}

TEST_P(Tracer, RefractsEachPointFromWhereItsNormalPoints) {
  struct Case {
    const char* what;
    int x, y;
    SurfacePoint point;
    int sourceX, sourceY;
  };
  // Height 2, nz 64: d = 6 * 4096, t = 384; offsets are (384 * n) >> 12, rounding down.
  const Case cases[] = {
      {"flat body copies in place", 3, 2, {5, 0, 0, 64}, 3, 2},
      {"tilt moves right and down", 3, 2, {2, 16, 32, 64}, 4, 5},
      {"tilt moves left and up", 3, 3, {2, -32, -32, 64}, 0, 0},
      {"a fraction left rounds down a whole pixel", 3, 3, {2, -10, 0, 64}, 2, 3},
      {"column -1 reads W - 2", 0, 2, {2, -10, 0, 64}, kW - 2, 2},
      {"column W reads 0", kW - 1, 2, {2, 16, 0, 64}, 0, 2},
      {"row -1 reads H - 2", 2, 0, {2, 0, -10, 64}, 2, kH - 2},
      {"row H reads 0", 2, kH - 1, {2, 0, 16, 64}, 2, 0},
      {"column -W reads W - 1", 0, 1, {2, -85, 0, 64}, kW - 1, 1},
      {"taller than the depth bends the other way", 3, 2, {10, 64, 0, 64}, 1, 2},
      {"nz 0 wraps a huge offset", 3, 2, {2, 1, 0, 0}, (524287 + 3) % kW, 2},
  };
  // Worked offsets: nx 16 gives (384 * 16) >> 12 = 1 and ny 32 gives 3, so (3, 2) reads (4, 5); nx
  // -10 gives -3840 >> 12 = -1; nx -85 gives -32640 >> 12 = -8, and column -8 wraps to 7 + 0 = 7.
  // Height 10 makes d = -2 * 4096 and t = -128, so nx 64 moves -2. nz 0 makes t = INT32_MAX, so nx
  // 1 moves 524287.
  for (const Case& c : cases) {
    SetUp();
    std::fill(points.begin(), points.end(), SurfacePoint{});
    At(c.x, c.y) = c.point;
    TraceAll();
    EXPECT_EQ(destination.Get(c.x, c.y), source.Get(c.sourceX, c.sourceY)) << c.what;
    // With tracks and anti-aliasing off and no track point, only the wet pixel may change.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (x == c.x && y == c.y) continue;
        ASSERT_EQ(destination.Get(x, y), destination.Mix(x, y, 0xBEEF)) << c.what;
      }
  }
}

// Depths near the int32 limits: every step wraps around as 32-bit arithmetic does, where it
// once divided -2^31 by -1 or overflowed the subtraction.
TEST_P(Tracer, ExtremeDepthsWrapAround) {
  struct Case {
    const char* what;
    int32_t distance;
    SurfacePoint point;
    int sourceX, sourceY;
  };
  // First case: distance minus 3 is 2^19, times 4096 wraps to -2^31, nz -1 keeps it -2^31, and nx
  // 1 moves -2^31 >> 12 = -524288 columns, which wraps from 3 to column 2. Third case: INT32_MIN -
  // 2 wraps to 2^31 - 2, times 4096 wraps to -8192, t = -128, and nx 64 moves -2, from 3 to 1.
  const Case cases[] = {
      {"(distance - h) * 4096 = -2^31, over nz -1", (1 << 19) + 3, {3, 1, 0, -1}, 2, 2},
      {"the same for a height the table does not hold", (1 << 19) + 20, {20, 0, 1, -1}, 3, 5},
      {"distance - h wraps below -2^31", INT32_MIN, {2, 64, 0, 64}, 1, 2},
      {"the same for a tall point", INT32_MIN + 5, {20, 32, -64, 64}, 2, 5},
  };
  for (const Case& c : cases) {
    SetUp();
    _tracer_distance_to_desktop = c.distance;
    std::fill(points.begin(), points.end(), SurfacePoint{});
    At(3, 2) = c.point;
    TraceAll();
    EXPECT_EQ(destination.Get(3, 2), source.Get(c.sourceX, c.sourceY)) << c.what;
  }
}

TEST_P(Tracer, TrackPointsJitterTheColumnFromTheirOwnGenerator) {
  _tracer_tracks = 1;
  Seed = 0;  // random(3) then gives 1, 1, 1, 0: offsets 0, 0, 0, -1
  for (int x = 0; x < 4; ++x) At(x, 0) = SurfacePoint{1, 0, 0, 1};  // row 0: the track pass leaves it
  TraceAll();
  EXPECT_EQ(destination.Get(0, 0), source.Get(0, 0));
  EXPECT_EQ(destination.Get(1, 0), source.Get(1, 0));
  EXPECT_EQ(destination.Get(2, 0), source.Get(2, 0));
  EXPECT_EQ(destination.Get(3, 0), source.Get(2, 0));
  // Four draws leave Seed at the fourth state of the sequence from 0 that TracerRandom checks.
  EXPECT_EQ(Seed, 0xE56FB8A3u);
}

TEST_P(Tracer, UnknownDepthDrawsNothing) {
  At(3, 3) = SurfacePoint{4, 10, 10, 60};
  const auto before = destination.memory();
  // 15 and 4 are not whole bytes, and 0 and 64 are outside the handled depths; each returns before
  // writing.
  for (int bpp : {15, 4, 0, 64}) {
    SurfaceDesc d = destination.Desc(), s = source.Desc();
    d.BPP = bpp;
    _trace(0, 0, kW - 1, kH - 1, points.data(), kW, kH, &d, &s);
    EXPECT_EQ(destination.memory(), before) << bpp;
  }
}

// Each depth appears once in kFormats, so the bpp alone names each instance.
INSTANTIATE_TEST_SUITE_P(Depths, Tracer, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::to_string(info.param.bpp) + "bpp"; });

// Counts hook calls; flipping the lowest bit shows that the hook's return value is what gets
// written.
int g_lit = 0;
uint32_t CountingLight(uint32_t pixel, const SurfacePoint*) {
  ++g_lit;
  return pixel ^ 1;
}

// Palette modes have no lighting step, so only the 16, 24 and 32 bpp passes are asked.
class TracerLighting : public Tracer {};

// SetUp leaves anti-aliasing off, so the filter leaves the height-3 point at (2, 2) alone, and any
// change there comes from the hook.
TEST_P(TracerLighting, RunsOnlyWhenTheSwitchIsExactlyOne) {
  _tracer_light16 = _tracer_light24 = CountingLight;
  At(2, 2) = SurfacePoint{3, 0, 0, 64};
  At(4, 2) = SurfacePoint{1, 0, 0, 1};  // a track is never lit
  // Only the value 1 turns lighting on; 0, 2 and -1 all leave the hook uncalled and the point a
  // plain copy.
  for (int lighting : {0, 2, -1}) {
    _tracer_lighting = lighting;
    g_lit = 0;
    TraceAll();
    EXPECT_EQ(g_lit, 0) << lighting;
    EXPECT_EQ(destination.Get(2, 2), source.Get(2, 2));
  }
  _tracer_lighting = 1;
  g_lit = 0;
  TraceAll();
  // Exactly one call, because the track at (4, 2) is skipped.
  EXPECT_EQ(g_lit, 1);
  EXPECT_EQ(destination.Get(2, 2), source.Get(2, 2) ^ 1);
}

// kFormats + 1 to kFormats + 4 selects the 16, 24 and 32 bpp formats.
INSTANTIATE_TEST_SUITE_P(Depths, TracerLighting, ::testing::ValuesIn(kFormats + 1, kFormats + 4),
                         [](const auto& info) { return std::to_string(info.param.bpp) + "bpp"; });

// Anti-aliasing and the track pass on uniform pictures, where the results are known numbers.
struct FilterCase {
  PixelFormat format;
  uint32_t pixel;        // every source and destination pixel
  uint8_t height;        // of the wet point in the middle
  int anti_alias;
  uint32_t expected;     // at the wet point
};

class Filtering : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filtering, UniformNeighbourhoods) {
  const FilterCase c = GetParam();
  TracerStartUp(c.format.red, c.format.green, c.format.blue);
  _tracer_anti_alias = c.anti_alias;
  _tracer_tracks = 0;
  _tracer_lighting = 0;
  TestBuffer source(kW, kH, c.format.bpp), destination(kW, kH, c.format.bpp);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) source.Set(x, y, c.pixel), destination.Set(x, y, c.pixel);
  std::vector<SurfacePoint> points(kW * kH);
  // A flat point (nx = ny = 0) refracts to itself whatever t is, so every pixel equals c.pixel
  // before filtering; height 1 gets nz 1 and acts as a track.
  points[3 * kW + 3] = SurfacePoint{c.height, 0, 0, static_cast<int8_t>(c.height == 1 ? 1 : 64)};
  // Border points keep the refraction pass's value.
  points[0 * kW + 3] = points[3 * kW + 0] = points[(kH - 1) * kW + 2] = points[2 * kW + kW - 1] = points[3 * kW + 3];
  SurfaceDesc d = destination.Desc(), s = source.Desc();
  _trace(0, 0, kW - 1, kH - 1, points.data(), kW, kH, &d, &s);
  // On a uniform neighbourhood the filter's sum is 16 times the channel, so a non-track point
  // stays the same and a track becomes channel * 15 / 16, rounded down.
  EXPECT_EQ(destination.Get(3, 3), c.expected);
  // These four points lie on the outer row or column, where the filter does not reach, so they
  // keep the refracted value even as tracks.
  EXPECT_EQ(destination.Get(3, 0), c.pixel);
  EXPECT_EQ(destination.Get(0, 3), c.pixel);
  EXPECT_EQ(destination.Get(2, kH - 1), c.pixel);
  EXPECT_EQ(destination.Get(kW - 1, 2), c.pixel);
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
}

constexpr PixelFormat k565{16, 0xF800, 0x07E0, 0x001F};
constexpr PixelFormat k555{16, 0x7C00, 0x03E0, 0x001F};
constexpr PixelFormat k888{24, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr PixelFormat kX888{32, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr PixelFormat kBGRX{32, 0x0000FF00, 0x00FF0000, 0xFF000000};  // channels in the top bytes

// For the 888 track 0x1F3F7F: red 31 gives 29 (0x1D), green 63 gives 59 (0x3B), and blue 127 gives
// 16 * 127 * 15 >> 8 = 119 (0x77).
INSTANTIATE_TEST_SUITE_P(
    Examples, Filtering,
    ::testing::Values(
        // red 31 on a track becomes 29, green 63 becomes 59; equal neighbourhoods stay equal
        FilterCase{k565, 31u << 11, 1, 1, 29u << 11}, FilterCase{k565, 63u << 5, 1, 1, 59u << 5},
        FilterCase{k565, 0xFFFF, 3, 1, 0xFFFF}, FilterCase{k565, 0x1234, 3, 1, 0x1234},
        FilterCase{k555, 31u << 10 | 31, 1, 1, 29u << 10 | 29},
        FilterCase{k888, 0x1F3F7F, 1, 1, 0x1D3B77}, FilterCase{k888, 0xABCDEF, 2, 1, 0xABCDEF},
        // a 32-bit pixel's top byte becomes 0 when it is written back
        FilterCase{kX888, 0xFF804020, 2, 1, 0x00804020}, FilterCase{kX888, 0x00FFFFFF, 1, 1, 0x00EFEFEF},
        FilterCase{kBGRX, 0x1F3F7F00, 1, 1, 0x1D3B7700},
        // the track pass alone: tracks darken to 15/16, other points are untouched
        FilterCase{k565, 31u << 11, 1, 0, 29u << 11}, FilterCase{k565, 31u << 11, 4, 0, 31u << 11},
        FilterCase{kX888, 0xFF3F3F3F, 1, 0, 0x003B3B3B}, FilterCase{kX888, 0xFF3F3F3F, 4, 0, 0xFF3F3F3F}));

// The built-in lighting step on one point, where the light and the normal give known numbers:
// a light straight on the glass reflects straight back off a flat point (Refr_z 64, the table's
// 1.0, add = I) and edge-on off a point tilted 45 degrees (Refr_z 0, add 0).
struct LitCase {
  const char* what;
  PixelFormat format;
  LightDirection light;
  SurfacePoint point;
  uint32_t pixel, expected;
};

class LightingStep : public ::testing::TestWithParam<LitCase> {};

TEST_P(LightingStep, AddsTheTableEntryTimesTheIntensityToEveryChannel) {
  const LitCase c = GetParam();
  TracerStartUp(c.format.red, c.format.green, c.format.blue);
  TracerSetLight(c.light);
  _tracer_anti_alias = 0;
  std::vector<SurfacePoint> points{c.point};
  TestBuffer source(1, 1, c.format.bpp), destination(1, 1, c.format.bpp);
  source.Set(0, 0, c.pixel);
  SurfaceDesc d = destination.Desc(), s = source.Desc();
  // A 1 by 1 surface puts the point on the border, out of the filter's reach, and every offset
  // wraps back to (0, 0), so only the lighting step can change the pixel.
  _trace(0, 0, 0, 0, points.data(), 1, 1, &d, &s);
  EXPECT_EQ(destination.Get(0, 0), c.expected) << c.what;
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
}

constexpr LightDirection kStraightOn{0, 0, 1};
constexpr SurfacePoint kFlat{4, 0, 0, 64};

INSTANTIATE_TEST_SUITE_P(
    KnownNormals, LightingStep,
    ::testing::Values(
        LitCase{"16 bpp: +40 saturates the 5-bit channels", {16, 0xF800, 0x07E0, 0x001F}, kStraightOn, kFlat, 0x0000,
                31u << 11 | 40u << 5 | 31u},
        LitCase{"24 bpp: +220, blue saturates", {24, 0xFF0000, 0xFF00, 0xFF}, kStraightOn, kFlat, 0x102030, 0xECFCFF},
        LitCase{"32 bpp: +220, the byte outside the channels becomes 0", kX888, kStraightOn, kFlat, 0xAB102030,
                0x00ECFCFF},
        LitCase{"channels in the top bytes", kBGRX, kStraightOn, kFlat, 0x102030AB, 0xECFCFF00},
        LitCase{"tilted 45 degrees: reflected edge-on, unchanged", kX888, kStraightOn, SurfacePoint{4, 45, 0, 45},
                0xAB102030, 0xAB102030},
        LitCase{"no light at all (every projection 0): unchanged", kX888, LightDirection{0, 0, 0}, kFlat, 0xAB102030,
                0xAB102030},
        LitCase{"a normal with no z-x projection: unchanged", kX888, kStraightOn, SurfacePoint{4, 0, 64, 0},
                0xAB102030, 0xAB102030},
        LitCase{"the light in use leaves flat water alone", kX888, kLightDirection, kFlat, 0xAB102030, 0xAB102030}));

// Under the light in use, every bead of radius 3 and more gets a small bright highlight on its
// upper-left rim; no pixel gets darker.
TEST(Lighting, EveryBeadGetsASmallHighlightAtItsUpperLeft) {
  constexpr int kSize = 32, kCentre = 16;
  constexpr uint32_t kGrey = 0x404040;
  for (int radius = 3; radius <= 10; ++radius) {
    Drawer drawer(kSize, kSize, 10);
    int32_t l, t, r, b;
    // Both buffers are traced over the same grid and grey source, one lit and one not, so their
    // difference is the lighting alone.
    drawer.PlaceTemplate(kCentre, kCentre, radius, 0, kDropTemplates, &l, &t, &r, &b);
    TestBuffer source(kSize, kSize, 32), lit(kSize, kSize, 32), unlit(kSize, kSize, 32);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) source.Set(x, y, kGrey), lit.Set(x, y, kGrey), unlit.Set(x, y, kGrey);
    for (auto [buffer, lighting] : {std::pair{&lit, 1}, std::pair{&unlit, 0}}) {
      TracerStartUp(0xFF0000, 0xFF00, 0xFF);
      _tracer_lighting = lighting;
      SurfaceDesc d = buffer->Desc(), s = source.Desc();
      _trace(0, 0, kSize - 1, kSize - 1, drawer.surface().points(), kSize, kSize, &d, &s);
    }
    // Body counts the points of height 2 and up and sums their coordinates; the centroids are
    // later compared by cross-multiplying, sumX / bright < bodyX / body, to avoid integer
    // division.
    int body = 0, bodyX = 0, bodyY = 0, bright = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (drawer.HeightAt(x, y) >= 2) ++body, bodyX += x, bodyY += y;
        // Gain is read from the low byte, blue in this format; lighting adds the same amount to
        // every channel.
        const int gain = static_cast<int>(lit.Get(x, y) & 0xFF) - static_cast<int>(unlit.Get(x, y) & 0xFF);
        EXPECT_GE(gain, 0) << radius;
        // Only a gain of 64 or more counts toward the highlight.
        if (gain < 64) continue;
        ++bright, sumX += x, sumY += y;
      }
    EXPECT_GE(bright, 1) << "radius " << radius;
    EXPECT_LE(bright * 4, body) << "radius " << radius << ": at most a quarter of the bead";
    // The highlight's centre lies up and to the left of the bead's.
    EXPECT_LT(sumX * body, bodyX * bright) << "radius " << radius;
    EXPECT_LT(sumY * body, bodyY * bright) << "radius " << radius;
  }
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
}

TEST(TracerRandom, StateSequenceFromZero) {
  Seed = 0;
  const uint32_t states[] = {0xE8427503, 0x51D2C5F2, 0x4210D2D8, 0xE56FB8A3};
  const uint32_t values[] = {1, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tracer::random(3), values[i]);
    EXPECT_EQ(Seed, states[i]);
  }
}

TEST(TracerInit, ShiftsAndMasksPerChannel) {
  struct Case {
    uint32_t r, g, b, shifts, rmask, gmask, bmask;
  };
  // BitShifts packs the red, green and blue shifts into bits 16, 8 and 0, so 565 with shifts 11, 5
  // and 0 gives 0x000B0500; the masks come back right-aligned, and empty masks give zero shifts.
  for (const Case& c : {Case{0xF800, 0x07E0, 0x001F, 0x000B0500, 0x1F, 0x3F, 0x1F},
                        Case{0xFF0000, 0xFF00, 0xFF, 0x00100800, 0xFF, 0xFF, 0xFF},
                        Case{0, 0, 0, 0, 0, 0, 0}}) {
    _tracer_init(c.r, c.g, c.b);
    EXPECT_EQ(BitShifts, c.shifts);
    EXPECT_EQ(RBitMask, c.rmask);
    EXPECT_EQ(GBitMask, c.gmask);
    EXPECT_EQ(BBitMask, c.bmask);
  }
}

// Any 32-bit mask gets a result; a mask with its top bit set once made the start-up loop for ever.
TEST(TracerInit, MasksWithTheTopBitSet) {
  // Threadsafe death tests re-run the binary for the child; if start-up never returns, the alarm
  // ends the child after 10 seconds and the exit-code check fails.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(10);
        _tracer_init(0xFFFFFFFF, 0x80000001, 0x80000000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Runs in this process only after the child has shown that the call returns.
  if (HasFailure()) return;
  _tracer_init(0xFFFFFFFF, 0x80000001, 0x80000000);
  // Red and green have bit 0 set and so shift 0; blue's lowest bit is 31, so BitShifts is 31 and
  // BBitMask is 0x80000000 >> 31 = 1.
  EXPECT_EQ(BitShifts, 31u);
  EXPECT_EQ(RBitMask, 0xFFFFFFFFu);
  EXPECT_EQ(GBitMask, 0x80000001u);
  EXPECT_EQ(BBitMask, 1u);
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
}

TEST(TracerStartUp, SetsTheSwitchesInUseAndTheTable) {
  // Set to a non-default value to show that start-up resets it.
  _tracer_distance_to_desktop = 500;
  TracerStartUp(0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(_tracer_distance_to_desktop, 8);
  EXPECT_EQ(_tracer_anti_alias, 1);
  EXPECT_EQ(_tracer_lighting, 1);
  EXPECT_EQ(_tracer_tracks, 1);
  ASSERT_EQ(_tracer_cosntable, CosnTable());
  const std::pair<int, int32_t> telling[] = {{0, 65536}, {1, 47829}, {2, 34730}, {4, 18026}, {8, 4535},
                                             {16, 207},  {24, 5},     {26, 1},     {27, 1},    {28, 0},
                                             {64, 0},    {100, 0},    {128, 65536}};
  for (auto [i, value] : telling) EXPECT_EQ(_tracer_cosntable[i], value) << i;
  // The table is symmetric about index 64: entry i equals entry 128 - i.
  for (int i = 0; i <= 128; ++i) EXPECT_EQ(_tracer_cosntable[i], _tracer_cosntable[128 - i]) << i;
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
}

}  // namespace
