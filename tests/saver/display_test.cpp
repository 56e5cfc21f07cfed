// The display layer over SDL's dummy video driver: surfaces are real SDL surfaces and the
// window has a real framebuffer, without an X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <SDL.h>

#include "saver/display_sdl.h"

namespace {

// What reached the window: the rectangles of every present, and a way to make one fail.
struct PresentLog {
  bool failNext = false;
  std::vector<SDL_Rect> presented;
  // True when any presented rectangle contains the point, counting the left and top edges but not
  // the right and bottom ones.
  bool Covers(int x, int y) const {
    for (const SDL_Rect& r : presented)
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
  }
} g_presents;

}  // namespace

// Stands in for SDL's own function in this program (the display layer links to this one).
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  // A refused present records nothing, so Covers reflects only rectangles passed on to SDL.
  if (g_presents.failNext) {
    g_presents.failNext = false;
    return SDL_SetError("present refused by the test");
  }
  g_presents.presented.insert(g_presents.presented.end(), rects, rects + count);
  using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
  // Found once with RTLD_NEXT, so accepted presents still reach SDL's own function and the window
  // gets the pixels.
  static const auto real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  return real(window, rects, count);
}

namespace {

DX5::ModeDescription Mode(int w, int h, int bits, int refresh = 60) {
  // The depth fills the first field of the inner brace group, and the other three are zero.
  return {w, h, {bits, 0, 0, 0}, refresh};
}

TEST(DisplayModes, FindDeepestModeTakesTheDeepestOfThatSize) {
  const std::vector<DX5::ModeDescription> modes = {
      Mode(1024, 768, 16), Mode(800, 600, 32), Mode(1024, 768, 32, 60), Mode(1024, 768, 32, 85),
      Mode(1024, 768, 24), Mode(640, 480, 15)};
  // Only modes of the asked size count. The 800x600 mode and the 85 Hz duplicate of the same depth
  // leave the answer at 32.
  EXPECT_EQ(FindDeepestMode(modes, 1024, 768), 32);
  EXPECT_EQ(FindDeepestMode({Mode(1024, 768, 16), Mode(1024, 768, 24)}, 1024, 768), 24);
  // A size with only 15 and 8 bit modes, and an empty list, both raise the BasicError checked
  // below.
  for (const auto& list : {std::vector<DX5::ModeDescription>{Mode(640, 480, 15), Mode(640, 480, 8)},
                           std::vector<DX5::ModeDescription>{}}) {
    try {
      FindDeepestMode(list, 640, 480);
      FAIL();
    } catch (const BasicError& e) {
      EXPECT_STREQ(e.what(),
                   "Your video card doesn't support display modes with more than 256 colors. "
                   "Unfortunately, Pluvo Screen Saver cannot run on your computer");
    }
  }
}

TEST(DisplayModes, LabelsNameTheColourDepth) {
  // 15 and 16 bits are labelled High Color and 24 and 32 bits True Color; GetDirectXVersion
  // reports 0 here.
  EXPECT_EQ(DisplayModeLabel(800, 600, 16), "800x600 High Color (16bit)");
  EXPECT_EQ(DisplayModeLabel(1024, 768, 32), "1024x768 True Color (32bit)");
  EXPECT_EQ(DisplayModeLabel(1024, 768, 24), "1024x768 True Color (24bit)");
  EXPECT_EQ(DisplayModeLabel(640, 480, 15), "640x480 High Color (15bit)");
  EXPECT_EQ(GetDirectXVersion(), 0);
}

TEST(DisplayModes, DepthsWithoutALayoutAreInvalidModes) {
  // These depths have no pixel layout and raise DDERR_INVALIDMODE with a platform message.
  for (int bits : {8, 15, 0, 64}) {
    try {
      DX5::FormatForDepth(bits);
      FAIL() << bits;
    } catch (const DX5::DisplayError& e) {
      EXPECT_EQ(e.GetResultCode(), DX5::DDERR_INVALIDMODE);
      EXPECT_FALSE(e.GetPlatformMessage().empty());
    }
  }
  // 32 bits puts red in bits 16 to 23; 16 bits is 5-6-5 with green in bits 5 to 10.
  EXPECT_EQ(DX5::FormatForDepth(32).redMask, 0xFF0000u);
  EXPECT_EQ(DX5::FormatForDepth(16).greenMask, 0x07E0u);
}

class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dummy driver gives SDL a video device without an X server; it is set before any SDL
    // video call in this fixture.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    device_ = &DX5::GetDirectDraw();
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    w_ = desktop.w, h_ = desktop.h;
    // Tests read window points as far out as (600, 400) and use a 320x240 mode, so the desktop
    // must be at least 640x480.
    ASSERT_GE(w_, 640);
    ASSERT_GE(h_, 480);
    window_ = SDL_CreateWindow("test", 0, 0, w_, h_, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    // The device presents into this window, so it must exist before any screen surface is made.
    device_->SetOutputWindow(window_);
  }
  void TearDown() override {
    SDL_DestroyWindow(window_);
    DX5::CloseDisplay();
  }
  // Fills a rectangle of the surface's SDL surface with a colour packed as 0xRRGGBB, mapped to
  // that surface's pixel format.
  static void Fill(DDraw::Surface& surface, int x, int y, int w, int h, uint32_t rgb) {
    SDL_Surface* s = surface.GetSdlSurface();
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  // Reads the window surface's pixel in its own format and returns 0xRRGGBB; memcpy copies only
  // BytesPerPixel bytes into a zeroed value.
  uint32_t WindowPixel(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    uint32_t v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel);
    uint8_t r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  }

  int w_ = 0, h_ = 0;  // the desktop's mode, the screen's size
  DX5::DirectDraw* device_ = nullptr;
  SDL_Window* window_ = nullptr;
};

TEST_F(DisplayTest, FlipPresentsOnlyChangedAreasAndTheFrameKeepsItsPixels) {
  auto screen = device_->CreateScreenSurface();
  auto frame = screen->GetBackBuffer();
  ASSERT_EQ(frame->GetWidth(), w_);
  Fill(*frame, 0, 0, w_, h_, 0x101010);
  // Changed rectangles are given as left, largest y, right, smallest y, all inclusive: {100, 109,
  // 109, 100} below is the 10x10 square at (100, 100).
  frame->AddChangedRect({0, h_ - 1, w_ - 1, 0});
  screen->Flip();
  EXPECT_EQ(WindowPixel(600, 400), 0x101010u);

  Fill(*frame, 100, 100, 10, 10, 0xFF0000);  // marked: shown
  frame->AddChangedRect({100, 109, 109, 100});
  Fill(*frame, 500, 300, 10, 10, 0x00FF00);  // not marked: stays off the screen
  g_presents = {};
  // Only the square marked at (100, 100) is sent; the green fill at (500, 300) stays in the frame
  // but off the screen.
  screen->Flip();
  EXPECT_EQ(WindowPixel(105, 105), 0xFF0000u);
  EXPECT_TRUE(g_presents.Covers(105, 105));
  EXPECT_FALSE(g_presents.Covers(505, 305));
  // The back buffer still holds its drawing after the flip, so later frames only redraw what
  // changed.
  EXPECT_EQ(frame->ReadPixel(105, 105), 0xFF0000u) << "the frame keeps what was presented";
  EXPECT_EQ(frame->ReadPixel(505, 305), 0x00FF00u);
}

TEST_F(DisplayTest, AFailedPresentKeepsItsAreasForTheNextFlip) {
  struct Case {
    const char* name;
    int modeWidth;  // 0: the window's own size, presented 1:1; else a smaller mode, scaled
  };
  for (const Case& c : {Case{"window's surface", 0}, Case{"scaled mode", 320}}) {
    SCOPED_TRACE(c.name);
    if (c.modeWidth) device_->SetDisplayMode(c.modeWidth, 240, 32, 0);
    auto screen = device_->CreateScreenSurface();
    auto frame = screen->GetBackBuffer();
    // The mode's point 44 maps into the window by the scale, e.g. a 640x480 desktop with a 320x240
    // mode gives x = 44*640/320 = 88 and y = 44*480/240 = 88.
    const int x = c.modeWidth ? 44 * w_ / c.modeWidth : 44, y = c.modeWidth ? 44 * h_ / 240 : 44;
    Fill(*frame, 40, 40, 8, 8, 0xFF0000);
    frame->AddChangedRect({40, 47, 47, 40});
    g_presents = {};
    g_presents.failNext = true;
    try {
      screen->Flip();
      FAIL() << "the refused present was not reported";
    } catch (const DX5::Error& e) {
      // A refused present is reported as DDERR_SURFACELOST.
      EXPECT_EQ(e.GetResultCode(), DX5::DDERR_SURFACELOST);
    }
    // Nothing new was marked, so the retry can only cover the point if the areas from the failed
    // flip were kept.
    screen->Flip();  // the retry
    EXPECT_TRUE(g_presents.Covers(x, y)) << "the retry sent nothing";
    g_presents = {};
    screen->Flip();  // once shown, an area is not sent again
    EXPECT_TRUE(g_presents.presented.empty());
    // Restored so the next case starts at the window's own size.
    device_->RestoreDisplayMode();
  }
}

TEST_F(DisplayTest, CopiesIntoTheScreenShowAtOnceAndCopiesKeepPlaces) {
  auto screen = device_->CreateScreenSurface();
  auto frame = screen->GetBackBuffer();
  auto background = device_->CreateOffscreenSurface(w_, h_, screen->GetPixelFormat());
  Fill(*background, 0, 0, w_, h_, 0x0000FF);
  Fill(*background, 10, 20, 5, 5, 0xFFFFFF);
  // CopyRect copies x 10 to 14 and y 20 to 24 to the same place in the frame, so (30, 30) receives
  // none of the blue.
  background->CopyRect(*frame, {10, 24, 14, 20});
  EXPECT_EQ(frame->ReadPixel(12, 22), 0xFFFFFFu);
  EXPECT_NE(frame->ReadPixel(30, 30), 0x0000FFu);
  background->CopyAll(*screen);  // the clean picture, shown without a flip
  EXPECT_EQ(WindowPixel(300, 300), 0x0000FFu);
  auto small = device_->CreateOffscreenSurface(4, 4, screen->GetPixelFormat());
  Fill(*small, 0, 0, 4, 4, 0x00FF00);
  // CopyTo places the 4x4 surface with its corner at (100, 50), covering x 100 to 103, so 104 is
  // outside it.
  small->CopyTo(*frame, 100, 50);
  EXPECT_EQ(frame->ReadPixel(103, 53), 0x00FF00u);
  EXPECT_NE(frame->ReadPixel(104, 53), 0x00FF00u);
}

TEST_F(DisplayTest, AStoredModeIsDrawnAtItsSizeAndDepthAndShownScaled) {
  device_->SetDisplayMode(320, 240, 16, 0);
  auto screen = device_->CreateScreenSurface();
  auto frame = screen->GetBackBuffer();
  EXPECT_EQ(frame->GetWidth(), 320);
  EXPECT_EQ(frame->GetPixelFormat().bitsPerPixel, 16);
  Fill(*frame, 0, 0, 320, 240, 0x000000);
  // 0xF8FC00 & 0xF8FCF8 is 0xF8FC00, a yellow built only from the bits a 5-6-5 pixel keeps.
  Fill(*frame, 160, 120, 160, 120, 0xF8FC00 & 0xF8FCF8);
  frame->AddChangedRect({0, 239, 319, 0});
  screen->Flip();
  EXPECT_EQ(WindowPixel(10, 10), 0u);
  // The mode's lower right quarter fills the window's lower right quarter.
  EXPECT_EQ(WindowPixel(w_ - 10, h_ - 10) & 0xF0F0F0, 0xF0F000u);
  // Just past the centre already lies in the lower right quarter and just before it in the upper
  // left; the mask ignores low bits lost when 16-bit colour is widened.
  EXPECT_EQ(WindowPixel(w_ / 2 + 10, h_ / 2 + 10) & 0xF0F0F0, 0xF0F000u);
  EXPECT_EQ(WindowPixel(w_ / 2 - 10, h_ / 2 - 10), 0u);
  // A mode with zero width is rejected with a DisplayError.
  EXPECT_THROW(device_->SetDisplayMode(0, 480, 32, 0), DX5::DisplayError);
}

TEST_F(DisplayTest, AReplacedWindowSurfaceIsLostUntilRestored) {
  auto screen = device_->CreateScreenSurface();
  auto frame = screen->GetBackBuffer();
  Fill(*frame, 0, 0, w_, h_, 0x336699);
  frame->AddChangedRect({0, h_ - 1, w_ - 1, 0});
  screen->Flip();
  // Resizing replaces the window's SDL surface, so the screen surface must report itself lost.
  SDL_SetWindowSize(window_, 800, 600);  // a window manager resized it
  EXPECT_TRUE(screen->IsLost());
  try {
    screen->Flip();
    FAIL();
  } catch (const DX5::Error& e) {
    EXPECT_EQ(e.GetResultCode(), DX5::DDERR_SURFACELOST);
  }
  // Flip keeps failing until Restore has rebuilt the screen surface for the current window.
  screen->Restore();
  EXPECT_FALSE(screen->IsLost());
  screen->Flip();  // the whole frame again, scaled to the new window
  // (790, 590) lies inside the new 800x600 window.
  EXPECT_EQ(WindowPixel(790, 590), 0x336699u);

  SDL_SetWindowSize(window_, w_, h_);  // back to the mode's size
  EXPECT_TRUE(screen->IsLost());
  screen->Restore();
  g_presents = {};
  screen->Flip();
  // After a restore the whole frame is sent, so even the far corner is covered without anything
  // being marked.
  EXPECT_TRUE(g_presents.Covers(w_ - 1, h_ - 1)) << "the whole frame is presented again";
  EXPECT_EQ(WindowPixel(w_ - 1, h_ - 1), 0x336699u);
  // Filled without marking or flipping, so the window can show this only if the frame draws into
  // the window's own pixels.
  Fill(*frame, 20, 20, 4, 4, 0xFFFFFF);
  EXPECT_EQ(WindowPixel(21, 21), 0xFFFFFFu) << "the frame is drawn in the window's pixels again";
}

TEST_F(DisplayTest, StretchAndPicturesAverageOntoTheWholeTarget) {
  auto screen = device_->CreateScreenSurface();
  auto frame = screen->GetBackBuffer();
  auto capture = device_->CreateOffscreenSurface(64, 48, screen->GetPixelFormat());
  Fill(*capture, 0, 0, 64, 48, 0x204080);
  // StretchTo scales the 64x48 surface over the whole frame; with one colour everywhere, both
  // corners must match it exactly.
  capture->StretchTo(*frame);
  EXPECT_EQ(frame->ReadPixel(0, 0), 0x204080u);
  EXPECT_EQ(frame->ReadPixel(w_ - 1, h_ - 1), 0x204080u);
  Graphics::Bitmap picture(2, 1);
  // Each pixel is three bytes in B, G, R order, so 255 in the third byte makes the first pixel
  // red.
  picture.row(0)[0] = 0, picture.row(0)[1] = 0, picture.row(0)[2] = 255;   // red, B G R
  picture.row(0)[3] = 255, picture.row(0)[4] = 0, picture.row(0)[5] = 0;   // blue
  // The 2x1 picture is spread over the whole frame; the corners lie far from the blend between
  // halves and keep pure red and blue.
  frame->DrawPicture(picture.view());
  EXPECT_EQ(frame->ReadPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(frame->ReadPixel(w_ - 1, h_ - 1), 0x0000FFu);
}

}  // namespace
