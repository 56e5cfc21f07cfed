/*
 * Checks the lightning texture bitmap, and the view that adds a bolt onto an SDL surface and then
 * puts back the pixels that lay under it. Helpers build surfaces, fill them with a repeatable busy
 * picture, copy their raw bytes and turn a list of points into a one-branch bolt. Most tests
 * follow one order: construct a LightningView on a surface with the texture bytes, hand it a bolt
 * with SetLightning, call Draw, then inspect pixels or call RestoreBackground and compare every
 * byte with the snapshot taken before. Anything written to the surface between Draw and
 * RestoreBackground outside the saved rectangle survives the restore. The last two tests compare
 * the view's own triangle rasteriser with SDL's software renderer byte for byte, through the view
 * and by direct calls.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "foundation/errors.h"
#include "foundation/resources.h"
#include "lightning/lightning_generator.h"
#include "lightning/lightning_view_sdl.h"
#include "platform/random.h"
#include "tools/lightningtexture/lightning_texture.h"

namespace {

// Reads the whole committed bitmap as bytes; if the file cannot be opened, both iterators are at
// end at once and the result is empty.
std::vector<uint8_t> TextureFile() {
  std::ifstream in(PLUVO_LIGHTNING_TEXTURE_BMP, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Sets every byte of pitch × height, row padding included, so that byte comparisons through Bytes
// never see leftover memory; the default fill of 0 gives a black picture.
Surface MakeSurface(int width, int height, Uint32 format, uint8_t fill = 0) {
  Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, format));
  std::memset(surface->pixels, fill, static_cast<size_t>(surface->pitch) * height);
  return surface;
}

// Copies pitch × h bytes, padding included, so equality of two snapshots means the whole buffer is
// the same.
std::vector<uint8_t> Bytes(SDL_Surface* surface) {
  const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
  return {pixels, pixels + static_cast<size_t>(surface->pitch) * surface->h};
}

// A deterministic busy picture, so that a restored rectangle cannot match by accident.
void FillNoise(SDL_Surface* surface, uint32_t state = 12345) {
  // Each byte takes bits 16 to 23 of a linear congruential state advanced once per byte, so the
  // same seed always gives the same picture and two surfaces can be filled identically.
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  for (size_t i = 0; i < static_cast<size_t>(surface->pitch) * surface->h; ++i) {
    state = state * 214013 + 2531011;
    pixels[i] = static_cast<uint8_t>(state >> 16);
  }
}

// Copies BytesPerPixel bytes into the start of a zeroed word, so on a little-endian host a 3-byte
// RGB24 pixel comes back with its top byte 0 and can be compared with SDL_MapRGB.
Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
  const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                  x * surface->format->BytesPerPixel;
  Uint32 value = 0;
  std::memcpy(&value, p, surface->format->BytesPerPixel);
  return value;
}

// Each pair of neighbouring points becomes one segment of a single branch, every segment with the
// same 6.0f; one point or none gives an empty branch. Callers pass visible = false to reach the
// path where Draw adds nothing.
std::unique_ptr<Lightning> Bolt(std::vector<LightningPoint> points, int32_t color,
                                bool visible = true) {
  LightningBranches branches;
  branches.push_back(std::make_unique<LightningBranch>());
  for (size_t i = 1; i < points.size(); ++i)
    branches[0]->push_back(std::make_unique<LightningSegment>(points[i - 1], points[i], 6.0f));
  auto bolt = std::make_unique<Lightning>(std::move(branches), color);
  bolt->SetVisible(visible);
  return bolt;
}

// The committed file must be exactly the RLE8 encoding of the generated alpha, so any change to
// the generator needs the bitmap written again.
TEST(LightningTexture, CommittedBitmapIsTheGeneratorsOutput) {
  EXPECT_EQ(TextureFile(), EncodeRle8Bitmap(LightningTextureAlpha(), kLightningTextureWidth,
                                            kLightningTextureHeight));
}

TEST(LightningTexture, DecodesToTheGlowingBarWithAGreyPalette) {
  const std::vector<uint8_t> file = TextureFile();
  // The final 1 makes SDL_LoadBMP_RW close the memory stream itself, on success or failure.
  Surface picture(SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1));
  ASSERT_NE(picture, nullptr) << SDL_GetError();
  ASSERT_EQ(picture->w, 256);
  ASSERT_EQ(picture->h, 64);
  ASSERT_EQ(picture->format->BitsPerPixel, 8);
  const SDL_Palette* palette = picture->format->palette;
  // Index i is the grey (i, i, i), so a pixel's 8-bit index reads directly as its alpha.
  ASSERT_EQ(palette->ncolors, 256);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(palette->colors[i].r, i);
    EXPECT_EQ(palette->colors[i].g, i);
    EXPECT_EQ(palette->colors[i].b, i);
  }
  // Indexes by pitch rather than width, since SDL may pad 8-bit rows.
  auto at = [&](int x, int y) { return static_cast<const uint8_t*>(picture->pixels)[y * picture->pitch + x]; };
  // Bottom-up RLE rows must come out top-down and identical to the generated picture.
  const std::vector<uint8_t> alpha = LightningTextureAlpha();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(at(x, y), alpha[y * 256 + x]) << x << "," << y;
  // Columns 0 to 219 of rows 26 to 38 are fully opaque: a 13-row core, whose first rows outside,
  // 25 and 39, fall to 65.
  for (int x = 0; x <= 219; ++x)
    for (int y = 26; y <= 38; ++y) ASSERT_EQ(at(x, y), 255) << x << "," << y;
  EXPECT_EQ(at(100, 25), 65);
  EXPECT_EQ(at(100, 39), 65);
  // The outermost rows are at most 1 and the last column is 0 on every row, so the texture fades
  // out at its edges.
  for (int x = 0; x < 256; ++x) {
    EXPECT_LE(at(x, 0), 1);
    EXPECT_LE(at(x, 63), 1);
  }
  for (int y = 0; y < 64; ++y) EXPECT_EQ(at(255, y), 0);
  // A soft, blunt tip ends the bar near column 226; only glow lies right of it.
  EXPECT_GT(at(225, 32), 128);
  EXPECT_LT(at(228, 32), 128);
  // On the same column near the tip, a row off the centre is dimmer than row 32, so the tip is
  // rounded rather than square.
  EXPECT_LT(at(225, 27), at(225, 32));
  // The glow falls steadily away from the core.
  for (int y = 1; y <= 25; ++y) EXPECT_LE(at(100, y - 1), at(100, y));
}

class LightningViewTest : public testing::Test {
 protected:
  // Each test gets a fresh copy of the committed bitmap to pass to its views.
  std::vector<uint8_t> texture_ = TextureFile();
};

// A vertical bolt at x = 100 from y 0 to 60; rows 2 to 57 stay clear of its ends, where the caps
// would change the numbers checked.
TEST_F(LightningViewTest, WhiteBoltOverBlackSaturatesTheCoreAndGlowsByTheTexture) {
  Surface target = MakeSurface(200, 100, SDL_PIXELFORMAT_XRGB8888);
  LightningView view(target.get(), texture_);
  auto bolt = Bolt({{100, 0}, {100, 60}}, 0x00FFFFFF);
  view.SetLightning(bolt.get());
  view.Draw();
  for (int y = 2; y < 58; ++y) {
    // The mask drops the unused top byte of XRGB8888; five columns 98 to 102 around the axis must
    // be fully white.
    for (int x = 98; x <= 102; ++x) ASSERT_EQ(PixelAt(target.get(), x, y) & 0xFFFFFF, 0xFFFFFFu);
    // Glow: grey (equal channels), darker outward, gone well outside the band.
    const Uint32 glow = PixelAt(target.get(), 92, y) & 0xFF;
    EXPECT_GT(glow, 20u);
    EXPECT_LT(glow, 80u);
    // Multiplying one byte by 0x010101 repeats it into all three channels, e.g. 40 becomes
    // 0x282828, so equality means a neutral grey.
    EXPECT_EQ(PixelAt(target.get(), 92, y) & 0xFFFFFF, glow * 0x010101u);
    EXPECT_LT(PixelAt(target.get(), 75, y) & 0xFF, glow);
    EXPECT_EQ(PixelAt(target.get(), 60, y), 0u);
    EXPECT_EQ(PixelAt(target.get(), 140, y), 0u);
  }
}

// Worked case: background channel 0x80, colour channel 0xFF, alpha 128 gives 128 + 255 × 128 / 255
// = 256, clamped to 255; colour channel 0x11 over 0x10 gives 16 + 17 × 128 / 255 = 16 + 8 = 24
// with integer division.
TEST_F(LightningViewTest, BlendAddsColourTimesAlphaAndSaturates) {
  // The alpha each pixel receives comes from a white bolt over black; a coloured bolt over a
  // coloured background must then give min(255, background + colour x alpha / 255) exactly.
  Surface white = MakeSurface(200, 100, SDL_PIXELFORMAT_XRGB8888);
  {
    // White over black adds 255 × alpha / 255 = alpha to each channel, so this picture records the
    // alpha every pixel receives from this bolt.
    LightningView view(white.get(), texture_);
    // The bolt starts above the top and ends below the bottom, so clipped edges are part of the
    // comparison too.
    auto bolt = Bolt({{100, -10}, {90, 40}, {110, 110}}, 0x00FFFFFF);
    view.SetLightning(bolt.get());
    view.Draw();
  }
  const Uint32 backgrounds[] = {0x00000000, 0x00102030, 0x00F0E0D0, 0x00808080};
  const int32_t colors[] = {0x00FFFFFF, 0x00332211, 0x007F7FFF, 0x00FFED7F};
  for (Uint32 background : backgrounds) {
    for (int32_t color : colors) {
      Surface target = MakeSurface(200, 100, SDL_PIXELFORMAT_XRGB8888);
      SDL_FillRect(target.get(), nullptr, background);
      LightningView view(target.get(), texture_);
      auto bolt = Bolt({{100, -10}, {90, 40}, {110, 110}}, color);
      view.SetLightning(bolt.get());
      view.Draw();
      // Channel c of the XRGB pixel at shift 16 - 8c: red, green, blue.
      const Uint32 channel_color[3] = {static_cast<Uint32>(color & 0xFF),
                                       static_cast<Uint32>(color >> 8 & 0xFF),
                                       static_cast<Uint32>(color >> 16 & 0xFF)};
      for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
          // Any channel of the white picture serves, since its three channels are equal.
          const Uint32 alpha = PixelAt(white.get(), x, y) & 0xFF;
          const Uint32 got = PixelAt(target.get(), x, y);
          for (int c = 0; c < 3; ++c) {
            const Uint32 base = background >> (16 - 8 * c) & 0xFF;
            const Uint32 expected = std::min<Uint32>(255, base + channel_color[c] * alpha / 255);
            ASSERT_EQ(got >> (16 - 8 * c) & 0xFF, expected)
                << "x " << x << " y " << y << " channel " << c << " alpha " << alpha;
          }
        }
      }
    }
  }
}

// With the bolt hidden, Draw must leave the busy picture untouched, and the later restore must
// write nothing at all.
TEST_F(LightningViewTest, InvisibleBoltLeavesTheTargetAndRestoresNothing) {
  Surface target = MakeSurface(200, 100, SDL_PIXELFORMAT_XRGB8888);
  FillNoise(target.get());
  const std::vector<uint8_t> before = Bytes(target.get());
  LightningView view(target.get(), texture_);
  auto bolt = Bolt({{100, 0}, {100, 60}}, 0x00FFFFFF, false);
  view.SetLightning(bolt.get());
  view.Draw();
  EXPECT_EQ(Bytes(target.get()), before);
  // The next frame's rain changes the picture; a restore must not undo that.
  std::memset(target->pixels, 0x5A, static_cast<size_t>(target->pitch) * target->h);
  const std::vector<uint8_t> rained = Bytes(target.get());
  view.RestoreBackground();
  EXPECT_EQ(Bytes(target.get()), rained);
}

// Covers 32-bit, 24-bit and 16-bit pixels; the bolt reaches y 210, past the 200-row bottom, so
// clipping is exercised at every depth.
TEST_F(LightningViewTest, DrawPresentRestoreLeavesTheFrameAsItWasAtEveryDepth) {
  const Uint32 formats[] = {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_RGB888,
                            SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB565};
  for (Uint32 format : formats) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    Surface target = MakeSurface(320, 200, format);
    FillNoise(target.get());
    const std::vector<uint8_t> before = Bytes(target.get());
    LightningView view(target.get(), texture_);
    auto bolt = Bolt({{150, 0}, {170, 50}, {140, 120}, {160, 210}}, 0x00FFFFFF);
    view.SetLightning(bolt.get());
    view.Draw();
    // The bolt is in the frame: the core is white at this depth.
    EXPECT_EQ(PixelAt(target.get(), 160, 25), SDL_MapRGB(target->format, 255, 255, 255));
    Surface screen = MakeSurface(320, 200, format);
    // Copying the frame to a second surface of the same format plays the part of presenting it;
    // the copy must hold the bolt.
    ASSERT_EQ(SDL_BlitSurface(target.get(), nullptr, screen.get(), nullptr), 0);  // present
    EXPECT_NE(Bytes(screen.get()), before);
    view.RestoreBackground();
    EXPECT_EQ(Bytes(target.get()), before);
  }
}

// Expected bounds appear to be left, top, exclusive right and bottom. For x = 5: glow up to 34
// gives right 35, and caps from −29 to 112 clip to 0 and 100. For x = 195 from y 50 to 90: 195 −
// 29 = 166, 50 − 29 = 21, and the rest clips to 200 and 100.
TEST_F(LightningViewTest, BoltPastTheEdgeSavesAndRestoresOnlyTheInside) {
  struct Case {
    std::vector<LightningPoint> points;
    LightningBounds saved;
  };
  const Case cases[] = {
      // Glow from x -24 to 34, caps from y -29 to 112: clipped to the target.
      {{{5, 0}, {5, 70}}, {0, 0, 35, 100}},
      {{{195, 50}, {195, 90}}, {166, 21, 200, 100}},
      // Wholly outside: nothing to save, nothing drawn.
      {{{500, 10}, {500, 60}}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Surface target = MakeSurface(200, 100, SDL_PIXELFORMAT_XRGB8888);
    FillNoise(target.get());
    const std::vector<uint8_t> before = Bytes(target.get());
    LightningView view(target.get(), texture_);
    auto bolt = Bolt(c.points, 0x00FFFFFF);
    view.SetLightning(bolt.get());
    view.Draw();
    EXPECT_EQ(view.GetSavedBounds(), c.saved);
    view.RestoreBackground();
    EXPECT_EQ(Bytes(target.get()), before);
  }
}

// Vertices with a fraction of one half or more round up, but the rasterisers truncate them: the
// saved rectangle must still hold every pixel drawn, frame after frame, on both drawing paths.
TEST_F(LightningViewTest, FractionalVerticesAreRestoredFrameAfterFrame) {
  // Every x and y here has a fraction of one half or more, or lies close to it, so the rounding of
  // the saved rectangle and the truncation of the rasterisers disagree at each vertex.
  const std::vector<std::vector<LightningPoint>> bolts = {
      {{100.5f, 40.5f}, {100.5f, 160.5f}},
      {{60.75f, 30.5f}, {140.5f, 90.6f}, {120.9f, 170.5f}},
  };
  for (Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_RGB565}) {
    for (size_t b = 0; b < bolts.size(); ++b) {
      SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(format) << " bolt " << b);
      Surface target = MakeSurface(240, 220, format);
      FillNoise(target.get());
      const std::vector<uint8_t> before = Bytes(target.get());
      LightningView view(target.get(), texture_);
      auto bolt = Bolt(bolts[b], 0x00FFFFFF);
      view.SetLightning(bolt.get());
      // Ten draw-and-restore rounds on one view: each Draw must save afresh, and any pixel drawn
      // outside the saved rectangle would stay behind and fail the comparison.
      for (int frame = 0; frame < 10; ++frame) {
        view.Draw();
        view.RestoreBackground();
        ASSERT_TRUE(Bytes(target.get()) == before) << "frame " << frame;
      }
    }
  }
}

// Seed 7 makes the 400 generated bolts the same on every run, so a failure names a bolt that can
// be reproduced.
TEST_F(LightningViewTest, GrownFullScreenBoltsLeaveNothingBehind) {
  // A white bolt over black: every pixel the bolt adds to is no longer black.
  constexpr int kWidth = 1920, kHeight = 1080;
  Surface target = MakeSurface(kWidth, kHeight, SDL_PIXELFORMAT_XRGB8888);
  const std::vector<uint8_t> black = Bytes(target.get());
  LightningView view(target.get(), texture_);
  Random::Seed(7);
  for (int n = 0; n < 400; ++n) {
    // The start column lies in 0 to 1919, always across the frame's width.
    const auto start_x = static_cast<float>(Random::Next() % kWidth);
    auto bolt = LightningGenerator(LightningGeneratorParameters{}
                                       .SetDefaults()
                                       .SetStart(start_x, 0)
                                       .SetYLimit(kHeight)
                                       .SetColor(0x00FFFFFF))
                    .Generate();
    // Draw adds only visible bolts, as the invisible-bolt test shows, so each generated bolt is
    // made visible.
    bolt->SetVisible(true);
    view.SetLightning(bolt.get());
    view.Draw();
    view.RestoreBackground();
    // memcmp compares the frame in place, without the copy that Bytes would make for each of the
    // 400 bolts.
    ASSERT_EQ(std::memcmp(target->pixels, black.data(), black.size()), 0) << "bolt " << n;
  }
}

// Without SetLightning the view has no bolt, so Draw adds nothing and RestoreBackground has
// nothing to put back.
TEST_F(LightningViewTest, NoBoltDrawsNothing) {
  Surface target = MakeSurface(64, 64, SDL_PIXELFORMAT_XRGB8888);
  FillNoise(target.get());
  const std::vector<uint8_t> before = Bytes(target.get());
  LightningView view(target.get(), texture_);
  view.Draw();
  view.RestoreBackground();
  EXPECT_EQ(Bytes(target.get()), before);
  EXPECT_EQ(view.GetLightning(), nullptr);
}

// While the view lives the target's refcount is 2 and it returns to 1 afterwards, so the view
// takes a reference on the target and gives it back on destruction.
TEST_F(LightningViewTest, ViewKeepsTheTargetAliveAndFailuresRaiseTheDisplayError) {
  Surface target = MakeSurface(64, 64, SDL_PIXELFORMAT_XRGB8888);
  {
    LightningView view(target.get(), texture_);
    EXPECT_EQ(target->refcount, 2);
  }
  EXPECT_EQ(target->refcount, 1);
  // Only the first 100 bytes of the bitmap: the constructor must throw DX5::Error with
  // kRendererFailure and must leave the refcount at 1, as if no view had been made.
  const std::vector<uint8_t> broken(texture_.begin(), texture_.begin() + 100);
  try {
    LightningView view(target.get(), broken);
    ADD_FAILURE() << "a broken texture bitmap was accepted";
  } catch (const DX5::Error& error) {
    EXPECT_EQ(error.GetResultCode(), kRendererFailure);
  }
  EXPECT_EQ(target->refcount, 1);
  // A null target throws the same error type.
  EXPECT_THROW(LightningView(nullptr, texture_), DX5::Error);
}

}  // namespace

namespace {

// Without texture bytes the view draws from its own resource; a white core at (100, 30) shows a
// texture was found, and the named resource must match the committed file byte for byte.
TEST(LightningViewResource, TheProgramsTextureResourceIsTheCommittedBitmap) {
  Surface target = MakeSurface(200, 100, SDL_PIXELFORMAT_XRGB8888);
  LightningView view(target.get());
  auto bolt = Bolt({{100, 0}, {100, 60}}, 0x00FFFFFF);
  view.SetLightning(bolt.get());
  view.Draw();
  EXPECT_EQ(PixelAt(target.get(), 100, 30) & 0xFFFFFF, 0xFFFFFFu);
  const Resources::Entry* bitmap = Resources::FindBitmap("IDB_LIGHTNING_TEXTURE");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(bitmap->bytes, bitmap->bytes + bitmap->size), TextureFile());
}

}  // namespace

namespace {

// Our rasteriser against SDL's, on grown bolts in random colours over a busy picture, some of
// them reaching past the edges: every byte of the frame must be the same.
TEST(LightningRasterizer, MatchesSdlByteForByte) {
  // Four 32-bit layouts times six seeds make the 24 comparisons checked at the end, each with a
  // generated bolt and one of five colours picked by seed % 5.
  const std::vector<uint8_t> texture = TextureFile();
  const Uint32 formats[] = {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888,
                            SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_BGRX8888};
  int compared = 0;
  for (Uint32 format : formats) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(format) << " seed " << seed);
      Random::Seed(seed);
      const int32_t colors[] = {0x00FFFFFF, 0x007F7FFF, 0x00FFED7F, 0x00102030, 0x00FC7FFF};
      const auto start_x = static_cast<float>(Random::Next() % 400 - 50);
      auto bolt = LightningGenerator(LightningGeneratorParameters{}
                                         .SetDefaults()
                                         .SetStart(start_x, 0)
                                         .SetYLimit(240)
                                         .SetColor(colors[seed % 5]))
                      .Generate();
      bolt->SetVisible(true);

      // The same bolt on two frames, over another picture each time: the second frame adds
      // what the first recorded.
      Surface ours = MakeSurface(320, 240, format);
      Surface sdl = MakeSurface(320, 240, format);
      LightningView our_view(ours.get(), texture);
      our_view.SetLightning(bolt.get());
      LightningView sdl_view(sdl.get(), texture);
      // Only this view uses SDL's rasteriser; both views share one bolt, so any difference comes
      // from how the triangles are drawn.
      sdl_view.UseSdlRasterizer();
      sdl_view.SetLightning(bolt.get());
      // Two pictures in turn: the second Draw follows a restore and must save and add over new
      // noise, not reuse what the first frame recorded.
      for (uint32_t picture : {12345u, 777u}) {
        FillNoise(ours.get(), picture);
        // Both surfaces start the frame byte for byte alike.
        std::memcpy(sdl->pixels, ours->pixels, static_cast<size_t>(ours->pitch) * ours->h);
        const std::vector<uint8_t> before = Bytes(ours.get());
        our_view.Draw();
        sdl_view.Draw();
        // The frame must change, or two untouched frames would pass trivially.
        ASSERT_NE(Bytes(sdl.get()), before);
        const std::vector<uint8_t> a = Bytes(ours.get()), b = Bytes(sdl.get());
        size_t first_difference = 0;
        while (first_difference < a.size() && a[first_difference] == b[first_difference])
          ++first_difference;
        // Every format here has 4 bytes per pixel, hence the division by 4 when turning the first
        // differing byte into an x.
        ASSERT_EQ(first_difference, a.size())
            << "picture " << picture << ": first difference at x "
            << first_difference % ours->pitch / 4 << " y " << first_difference / ours->pitch;
        our_view.RestoreBackground();
        sdl_view.RestoreBackground();
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, 24);
}

}  // namespace

namespace {

// Loose triangles of every size, small and far larger than any bolt piece, with random texture
// coordinates, drawn by both rasterisers directly.
TEST(LightningRasterizer, MatchesSdlOnLooseTrianglesOfAnySize) {
  const std::vector<uint8_t> alpha = LightningTextureAlpha();
  const std::vector<uint8_t> file = TextureFile();
  // Each texel is white with the texture's alpha in its top byte, so in SDL_BLENDMODE_ADD SDL adds
  // colour × alpha just as the alpha-only texture does for the view's rasteriser.
  std::vector<uint32_t> texels(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i) texels[i] = uint32_t{alpha[i]} << 24 | 0xFFFFFF;
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coordinate(-300.0f, 1500.0f), unit(0.0f, 1.0f);
  // A spread of 30 gives small triangles; 1800 gives triangles larger than the 1200 × 900 frame,
  // reaching far past its edges.
  for (const float spread : {30.0f, 1800.0f}) {
    Surface ours = MakeSurface(1200, 900, SDL_PIXELFORMAT_XRGB8888);
    FillNoise(ours.get());
    Surface sdl = MakeSurface(1200, 900, SDL_PIXELFORMAT_XRGB8888);
    std::memcpy(sdl->pixels, ours->pixels, static_cast<size_t>(ours->pitch) * ours->h);
    std::vector<LightningRasterVertex> vertices;
    std::vector<SDL_Vertex> sdl_vertices;
    std::vector<uint16_t> indices;
    const SDL_Color color{0x40, 0x90, 0xF0, 0xFF};
    // 60 triangles of three vertices each, indexed 0 to 179 in order, well inside uint16_t.
    for (int t = 0; t < 60; ++t) {
      const float cx = coordinate(rng) * 0.8f, cy = coordinate(rng) * 0.6f;
      for (int k = 0; k < 3; ++k) {
        const LightningRasterVertex vertex{cx + (unit(rng) - 0.5f) * spread,
                                           cy + (unit(rng) - 0.5f) * spread, unit(rng), unit(rng)};
        indices.push_back(static_cast<uint16_t>(vertices.size()));
        vertices.push_back(vertex);
        sdl_vertices.push_back({{vertex.x, vertex.y}, color, {vertex.u, vertex.v}});
      }
    }
    // 0x00F09040 holds red in its low byte, matching SDL_Color {0x40, 0x90, 0xF0}.
    RasterizeLightningTriangles({static_cast<uint8_t*>(ours->pixels), ours->pitch, ours->w, ours->h,
                                 16, 8, 0, false},
                                {alpha.data(), 256, 64}, vertices, indices, 0x00F09040);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl.get());
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 256, 64);
    SDL_UpdateTexture(texture, nullptr, texels.data(), 256 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    // The last argument, 2, is the size of each index in bytes, for the uint16_t indices.
    ASSERT_EQ(SDL_RenderGeometryRaw(renderer, texture, &sdl_vertices[0].position.x,
                                    sizeof(SDL_Vertex), &sdl_vertices[0].color, sizeof(SDL_Vertex),
                                    &sdl_vertices[0].tex_coord.x, sizeof(SDL_Vertex),
                                    static_cast<int>(sdl_vertices.size()), indices.data(),
                                    static_cast<int>(indices.size()), 2),
              0)
        << SDL_GetError();
    // Flushing makes the software renderer write its queued geometry into the surface before the
    // bytes are compared.
    SDL_RenderFlush(renderer);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    EXPECT_TRUE(Bytes(ours.get()) == Bytes(sdl.get())) << "spread " << spread;
  }
}

}  // namespace
