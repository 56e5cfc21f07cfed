#include "saver/display_sdl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <SDL.h>

#include "foundation/resources.h"
#include "platform/page_memory.h"
#include "saver/averaging_scale.h"

namespace {

[[noreturn]] void RaiseSdl(int32_t code = DX5::DDERR_GENERIC) {
  throw DX5::DisplayError(code, SDL_GetError());
}

SDL_Surface* Check(SDL_Surface* surface) {
  if (!surface) RaiseSdl(DX5::DDERR_OUTOFMEMORY);
  return surface;
}

void Check(int result, int32_t code = DX5::DDERR_GENERIC) {
  if (result != 0) RaiseSdl(code);
}

uint32_t SdlFormatOf(const DX5::PixelFormat& format) {
  const uint32_t sdl = SDL_MasksToPixelFormatEnum(format.bitsPerPixel, format.redMask,
                                                  format.greenMask, format.blueMask, 0);
  if (sdl == SDL_PIXELFORMAT_UNKNOWN) {
    throw DX5::DisplayError(DX5::DDERR_INVALIDMODE, "no pixel layout for this depth and masks");
  }
  return sdl;
}

DX5::PixelFormat FormatOfSdl(uint32_t sdl) {
  DX5::PixelFormat format;
  int bpp = 0;
  uint32_t alpha = 0;
  SDL_PixelFormatEnumToMasks(sdl, &bpp, &format.redMask, &format.greenMask, &format.blueMask, &alpha);
  // A 32-bit layout with an unused byte has 24 significant bits; the tracer counts storage.
  format.bitsPerPixel = SDL_BYTESPERPIXEL(sdl) == 4 ? 32 : bpp;
  return format;
}

// A surface whose pixels are `memory` (SDL leaves them alone when it frees the surface): the
// frame and the background are read and written at scattered rows, so they go on huge pages.
SDL_Surface* NewSurface(int32_t width, int32_t height, uint32_t sdlFormat, PageArray<uint8_t>& memory) {
  if (width <= 0 || height <= 0) {
    throw DX5::DisplayError(DX5::DDERR_INVALIDMODE, "surface size must be positive");
  }
  const int64_t pitch = (int64_t{width} * SDL_BYTESPERPIXEL(sdlFormat) + 3) & ~int64_t{3};  // as SDL pads rows
  if (pitch > INT32_MAX || pitch * height > int64_t{INT32_MAX}) {
    throw DX5::DisplayError(DX5::DDERR_OUTOFMEMORY, "surface too large");
  }
  PageArray<uint8_t> pixels = MakePageArray<uint8_t>(size_t(pitch) * size_t(height));
  SDL_Surface* surface = Check(SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), width, height, 0, int(pitch), sdlFormat));
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
  memory = std::move(pixels);
  return surface;
}

// Changed areas of a surface, kept as a grid of tiles and handed out as row runs.
class ChangedTiles {
 public:
  static constexpr int kTile = 16;
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
    columns_ = (width + kTile - 1) / kTile;
    rows_ = (height + kTile - 1) / kTile;
    marks_.assign(size_t(columns_) * rows_, 0);
  }
  void Add(int left, int top, int right, int bottom) {  // inclusive
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    if (left > right || top > bottom) return;
    for (int row = top / kTile; row <= bottom / kTile; ++row)
      std::fill_n(marks_.begin() + row * columns_ + left / kTile, right / kTile - left / kTile + 1, 1);
    any_ = true;
  }
  void All() { Add(0, 0, width_ - 1, height_ - 1); }
  // The marked tiles as row runs; they stay marked until Clear.
  std::vector<SDL_Rect> Runs() const {
    std::vector<SDL_Rect> rects;
    if (!any_) return rects;
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_;) {
        if (!marks_[row * columns_ + column]) {
          ++column;
          continue;
        }
        const int first = column;
        while (column < columns_ && marks_[row * columns_ + column]) ++column;
        SDL_Rect rect{first * kTile, row * kTile, (column - first) * kTile, kTile};
        rect.w = std::min(rect.w, width_ - rect.x);
        rect.h = std::min(rect.h, height_ - rect.y);
        rects.push_back(rect);
      }
    }
    return rects;
  }
  void Clear() {
    if (any_) std::fill(marks_.begin(), marks_.end(), 0);
    any_ = false;
  }

 private:
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
  std::vector<uint8_t> marks_;
  bool any_ = false;
};

}  // namespace

namespace DDraw {

struct Surface::Shared {
  SDL_Surface* pixels = nullptr;
  PageArray<uint8_t> memory;      // the pixels of a surface of our own
  bool borrowed = false;          // the window's own surface: SDL owns it
  SDL_Window* window = nullptr;   // set on the screen surface
  SDL_Surface* shown = nullptr;   // the window's surface this screen presents into
  std::shared_ptr<Shared> backBuffer;
  ChangedTiles changes;
  int locks = 0;
  // The screen: its back buffer is drawn in the window's own pixels, so a flip only presents.
  bool frameInPlace = false;
  bool presentRefused = false;  // the last present failed; the window's surface may be gone

  ~Shared() {
    if (!borrowed) SDL_FreeSurface(pixels);
  }

  // Shows the given areas of this screen surface in the window (scaled when the mode
  // differs from the window).
  void Present(const std::vector<SDL_Rect>& rects) {
    if (!window || rects.empty()) return;
    if (borrowed) {
      presentRefused = SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size())) != 0;
      if (presentRefused) RaiseSdl(DX5::DDERR_SURFACELOST);
      return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) RaiseSdl(DX5::DDERR_SURFACELOST);
    std::vector<SDL_Rect> shown;
    for (SDL_Rect r : rects) {
      SDL_Rect to{int(int64_t(r.x) * target->w / pixels->w), int(int64_t(r.y) * target->h / pixels->h), 0, 0};
      to.w = int(int64_t(r.x + r.w) * target->w / pixels->w) - to.x;
      to.h = int(int64_t(r.y + r.h) * target->h / pixels->h) - to.y;
      if (to.w <= 0 || to.h <= 0) continue;
      if (r.w == to.w && r.h == to.h) {
        Check(SDL_BlitSurface(pixels, &r, target, &to));
      } else {
        Check(SDL_BlitScaled(pixels, &r, target, &to));
      }
      shown.push_back(to);
    }
    if (!shown.empty() && SDL_UpdateWindowSurfaceRects(window, shown.data(), int(shown.size())) != 0)
      RaiseSdl(DX5::DDERR_SURFACELOST);
  }

  void Changed(const SDL_Rect& r) {
    if (window) {
      Present({r});
    } else {
      changes.Add(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
    }
  }

  // The window's surface is still the one the frame is drawn in. SDL replaces it only when
  // the window's size changes; a refused present is asked about once more, with no area.
  bool WindowSurfaceKept() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != pixels->w || h != pixels->h) return false;
    const SDL_Rect none{};
    if (presentRefused) presentRefused = SDL_UpdateWindowSurfaceRects(window, &none, 0) != 0;
    return !presentRefused;
  }

  // Before SDL frees the window's old surface: the frame moves into memory of its own, with
  // the same pitch, and keeps its pixels and its SDL surface (the lightning holds it).
  void TakeFrameOutOfWindow() {
    SDL_Surface* frame = backBuffer->pixels;
    PageArray<uint8_t> own = MakePageArray<uint8_t>(size_t(frame->pitch) * size_t(frame->h));
    std::memcpy(own.get(), frame->pixels, size_t(frame->pitch) * size_t(frame->h));
    frame->pixels = own.get();
    backBuffer->memory = std::move(own);
    frameInPlace = false;
    shown = nullptr;  // whatever SDL hands out next is new: present all of it
  }

  // The screen is the window's surface again, with the frame's layout: the frame goes back in.
  void MoveFrameIntoWindow() {
    SDL_Surface* frame = backBuffer->pixels;
    std::memcpy(pixels->pixels, frame->pixels, size_t(frame->pitch) * size_t(frame->h));
    frame->pixels = pixels->pixels;
    backBuffer->memory = {};
    frameInPlace = true;
  }
};

Surface::Surface(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
Surface::~Surface() = default;

void Surface::CopyRect(Surface& target, const SurfaceRect& rect) {
  SDL_Rect r{rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1};
  SDL_Rect to = r;
  Check(SDL_BlitSurface(shared_->pixels, &r, target.shared_->pixels, &to));
  target.shared_->Changed(to);
}

void Surface::CopyTo(Surface& target, int32_t x, int32_t y) {
  SDL_Rect to{x, y, shared_->pixels->w, shared_->pixels->h};
  Check(SDL_BlitSurface(shared_->pixels, nullptr, target.shared_->pixels, &to));
  target.shared_->Changed(to);
}

void Surface::CopyAll(Surface& target) {
  SDL_Surface* to = target.shared_->pixels;
  if (shared_->pixels->pixels == to->pixels) {
    // The frame drawn in the window: copying it to the screen is presenting it.
  } else if (to->w == shared_->pixels->w && to->h == shared_->pixels->h) {
    Check(SDL_BlitSurface(shared_->pixels, nullptr, to, nullptr));
  } else {
    Check(SDL_BlitScaled(shared_->pixels, nullptr, to, nullptr));
  }
  target.shared_->Changed({0, 0, to->w, to->h});
}

void Surface::StretchTo(Surface& target) {
  // Read this surface as a 24-bit picture, then scale it by averaging onto the target.
  SDL_Surface* from = shared_->pixels;
  Graphics::Bitmap picture(from->w, from->h);
  Check(SDL_ConvertPixels(from->w, from->h, from->format->format, from->pixels, from->pitch,
                          SDL_PIXELFORMAT_BGR24, picture.pixels.data(), picture.pitch));
  target.DrawPicture(picture.view());
}

void Surface::DrawPicture(const Graphics::BitmapView& picture) {
  DrawPicture(picture, ScreenArea{0, 0, shared_->pixels->w, shared_->pixels->h});
}

void Surface::DrawPicture(const Graphics::BitmapView& picture, const ScreenArea& area) {
  SDL_Surface* to = shared_->pixels;
  if (area.Empty() || area.x < 0 || area.y < 0 || area.x + area.width > to->w || area.y + area.height > to->h) {
    throw DX5::DisplayError(DX5::DDERR_GENERIC, "picture area outside the surface");
  }
  Graphics::Bitmap scaled;
  Graphics::BitmapView source = picture;
  if (picture.width != area.width || picture.height != area.height) {
    scaled = Graphics::ScaleByAveraging(picture, area.width, area.height);
    source = scaled.view();
  }
  uint8_t* at = static_cast<uint8_t*>(to->pixels) + size_t(area.y) * to->pitch +
                size_t(area.x) * to->format->BytesPerPixel;
  Check(SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_BGR24, source.pixels, source.pitch,
                          to->format->format, at, to->pitch));
  shared_->Changed({area.x, area.y, area.width, area.height});
}

std::unique_ptr<Surface> Surface::GetBackBuffer() {
  if (!shared_->backBuffer) throw DX5::DisplayError(DX5::DDERR_GENERIC, "no back buffer attached");
  return std::make_unique<Surface>(shared_->backBuffer);
}

int32_t Surface::GetWidth() const { return shared_->pixels->w; }
int32_t Surface::GetHeight() const { return shared_->pixels->h; }
DX5::PixelFormat Surface::GetPixelFormat() const { return FormatOfSdl(shared_->pixels->format->format); }

bool Surface::IsLost() {
  if (!shared_->window) return false;
  // Asking SDL for the window's surface would free the old one, and the frame with it.
  if (shared_->frameInPlace) return !shared_->WindowSurfaceKept();
  SDL_Surface* current = SDL_GetWindowSurface(shared_->window);
  if (!current) RaiseSdl();
  return current != shared_->shown;
}

void Surface::Restore() {
  Shared& screen = *shared_;
  if (!screen.window) return;
  if (screen.frameInPlace) {
    if (screen.WindowSurfaceKept()) return;
    screen.TakeFrameOutOfWindow();
  }
  SDL_Surface* current = SDL_GetWindowSurface(screen.window);
  if (!current) RaiseSdl();
  if (current == screen.shown) return;
  screen.shown = current;
  if (!screen.backBuffer) return;
  SDL_Surface* back = screen.backBuffer->pixels;
  const bool matches = current->w == back->w && current->h == back->h &&
                       current->format->format == back->format->format;
  if (matches) {
    // The window fits the mode (again): the screen is its surface, and the frame moves back
    // into its pixels, so that flips stop copying.
    if (!screen.borrowed) {
      SDL_FreeSurface(screen.pixels);
      screen.memory = {};
    }
    screen.pixels = current;
    screen.borrowed = true;
    if (current->pitch == back->pitch) screen.MoveFrameIntoWindow();
  } else if (screen.borrowed) {
    // The window no longer matches the mode: keep a screen of our own and present it scaled.
    screen.pixels = NewSurface(back->w, back->h, back->format->format, screen.memory);
    screen.borrowed = false;
  }
  screen.backBuffer->changes.All();
}

void Surface::Flip() {
  Shared& screen = *shared_;
  if (!screen.backBuffer) throw DX5::DisplayError(DX5::DDERR_GENERIC, "flip without a back buffer");
  if (IsLost()) throw DX5::DisplayError(DX5::DDERR_SURFACELOST, "the window's surface was replaced");
  Shared& frame = *screen.backBuffer;
  if (frame.locks > 0) throw DX5::DisplayError(DX5::DDERR_SURFACEBUSY, "the frame is locked");
  // The changed areas are forgotten only once they are on the screen: a present that fails
  // leaves them for the next one.
  const std::vector<SDL_Rect> rects = frame.changes.Runs();
  if (!screen.frameInPlace) {
    for (SDL_Rect r : rects) {
      SDL_Rect to = r;
      Check(SDL_BlitSurface(frame.pixels, &r, screen.pixels, &to));
    }
  }
  screen.Present(rects);
  frame.changes.Clear();
}

void Surface::AddChangedRect(const SurfaceRect& rect) {
  shared_->changes.Add(rect.left, rect.top, rect.right, rect.bottom);
}

SDL_Surface* Surface::GetSdlSurface() { return shared_->pixels; }

SurfaceDesc Surface::Lock() {
  SDL_Surface* s = shared_->pixels;
  Check(SDL_LockSurface(s), DX5::DDERR_SURFACEBUSY);
  ++shared_->locks;
  return SurfaceDesc{s->format->BytesPerPixel * 8, s->pitch, s->w, s->h, static_cast<uint8_t*>(s->pixels)};
}

void Surface::Unlock() {
  SDL_UnlockSurface(shared_->pixels);
  --shared_->locks;
}

SurfaceDesc SurfacePart::Lock() {
  SurfaceDesc whole = surface_->Lock();
  const int32_t bytes = whole.BPP / 8;
  whole.LFB += size_t(area_.y) * whole.Pitch + size_t(area_.x) * bytes;
  whole.SurfWidth = area_.width;
  whole.SurfHeight = area_.height;
  return whole;
}

uint32_t Surface::ReadPixel(int32_t x, int32_t y) {
  SDL_Surface* s = shared_->pixels;
  uint32_t value = 0;
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  std::copy_n(p, s->format->BytesPerPixel, reinterpret_cast<uint8_t*>(&value));
  uint8_t r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

}  // namespace DDraw

namespace DX5 {
namespace {
std::unique_ptr<DirectDraw>& Device() {
  static std::unique_ptr<DirectDraw> device;
  return device;
}
}  // namespace

namespace {
bool g_realDisplayOnly = false;

// The real drivers SDL has, in the order SDL_VIDEODRIVER gives them, else in SDL's own.
std::string RealVideoDrivers() {
  std::vector<std::string> available;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "x11" || name == "wayland") available.push_back(name);
  }
  std::string chosen;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  for (std::string_view list = asked != nullptr ? asked : ""; !list.empty();) {
    const std::string name(list.substr(0, list.find(',')));
    list.remove_prefix(std::min(list.size(), name.size() + 1));
    if (std::find(available.begin(), available.end(), name) != available.end())
      chosen += (chosen.empty() ? "" : ",") + name;
  }
  if (!chosen.empty()) return chosen;
  for (const std::string& name : available) chosen += (chosen.empty() ? "" : ",") + name;
  return chosen.empty() ? "x11" : chosen;  // SDL then says that it is not available
}
}  // namespace

NoDisplayError::NoDisplayError(std::string platformMessage)
    : BasicError(
          "This program requires DirectX 5 or later installed.\n"
          "You can download the latest version of DirectX from https://www.libsdl.org/"),
      PlatformMessage(std::move(platformMessage)) {}

void RequireRealDisplay() { g_realDisplayOnly = true; }

DirectDraw::DirectDraw() {
  if (g_realDisplayOnly)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, RealVideoDrivers().c_str(), SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplayError(SDL_GetError());
}

DirectDraw::~DirectDraw() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

void DirectDraw::SetOutputWindow(SDL_Window* window, std::vector<ScreenArea> monitors) {
  window_ = window;
  monitors_ = std::move(monitors);
}

bool DirectDraw::IsHostWindow() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FOREIGN);
}

ModeDescription DirectDraw::GetDisplayMode() {
  if (IsHostWindow()) {
    ModeDescription mode;
    SDL_GetWindowSize(window_, &mode.width, &mode.height);
    mode.format = FormatOfSdl(SDL_GetWindowPixelFormat(window_));
    return mode;
  }
  SDL_DisplayMode current{};
  Check(SDL_GetCurrentDisplayMode(0, &current));
  ModeDescription mode{current.w, current.h, FormatOfSdl(current.format), current.refresh_rate};
  if (const ScreenArea desktop = BoundingArea(monitors_); !desktop.Empty()) {
    mode.width = desktop.width;
    mode.height = desktop.height;
  }
  return mode;
}

std::vector<ScreenArea> DirectDraw::MonitorAreas(int32_t width, int32_t height) const {
  if (IsHostWindow() || monitors_.size() < 2) return {ScreenArea{0, 0, width, height}};
  return MapAreas(monitors_, BoundingArea(monitors_), width, height);
}

std::vector<ModeDescription> DirectDraw::EnumDisplayModes() {
  std::vector<ModeDescription> modes;
  const int count = SDL_GetNumDisplayModes(0);
  if (count < 0) RaiseSdl();
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    Check(SDL_GetDisplayMode(0, i, &mode));
    modes.push_back({mode.w, mode.h, FormatOfSdl(mode.format), mode.refresh_rate});
  }
  return modes;
}

void DirectDraw::SetCooperativeLevel(SDL_Window* window, uint32_t) { window_ = window; }

void DirectDraw::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    throw DisplayError(DDERR_INVALIDMODE, "display mode size out of range");
  }
  mode_ = ModeDescription{width, height, FormatForDepth(bitsPerPixel), refreshRate};
  modeSet_ = true;
}

void DirectDraw::RestoreDisplayMode() { modeSet_ = false; }

std::unique_ptr<DDraw::Surface> DirectDraw::CreateScreenSurface() {
  if (!window_) throw DisplayError(DDERR_GENERIC, "no window to show the screen in");
  SDL_Surface* windowSurface = SDL_GetWindowSurface(window_);
  if (!windowSurface) RaiseSdl();
  // The desktop's mode unless one was set: the water is sized from it, whatever size a window
  // manager gave the window (a different window is presented into scaled).
  const ModeDescription mode = modeSet_ ? mode_ : GetDisplayMode();
  const uint32_t format = SdlFormatOf(mode.format);
  auto screen = std::make_shared<DDraw::Surface::Shared>();
  screen->window = window_;
  screen->shown = windowSurface;
  screen->backBuffer = std::make_shared<DDraw::Surface::Shared>();
  if (windowSurface->w == mode.width && windowSurface->h == mode.height &&
      windowSurface->format->format == format) {
    // The frame is drawn in the window's pixels: a flip then copies nothing, it only presents.
    screen->pixels = windowSurface;
    screen->borrowed = true;
    screen->frameInPlace = true;
    screen->backBuffer->pixels = Check(SDL_CreateRGBSurfaceWithFormatFrom(
        windowSurface->pixels, mode.width, mode.height, 0, windowSurface->pitch, format));
    SDL_SetSurfaceBlendMode(screen->backBuffer->pixels, SDL_BLENDMODE_NONE);
  } else {
    screen->pixels = NewSurface(mode.width, mode.height, format, screen->memory);
    screen->backBuffer->pixels = NewSurface(mode.width, mode.height, format, screen->backBuffer->memory);
  }
  screen->backBuffer->changes.Resize(mode.width, mode.height);
  return std::make_unique<DDraw::Surface>(screen);
}

std::unique_ptr<DDraw::Surface> DirectDraw::CreateOffscreenSurface(int32_t width, int32_t height,
                                                                   const PixelFormat& format) {
  auto shared = std::make_shared<DDraw::Surface::Shared>();
  shared->pixels = NewSurface(width, height, SdlFormatOf(format), shared->memory);
  shared->changes.Resize(width, height);
  return std::make_unique<DDraw::Surface>(shared);
}

DirectDraw& GetDirectDraw() {
  if (!Device()) Device() = std::make_unique<DirectDraw>();
  return *Device();
}

bool HasDirectDraw() { return Device() != nullptr; }

void ReleasePlatform() { SDL_Quit(); }

void CloseDisplay() {
  if (!Device()) return;  // never opened: there is nothing to give back
  Device()->RestoreDisplayMode();
  Device().reset();
}

PixelFormat FormatForDepth(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 16: return FormatOfSdl(SDL_PIXELFORMAT_RGB565);
    case 24: return FormatOfSdl(SDL_PIXELFORMAT_BGR24);
    case 32: return FormatOfSdl(SDL_PIXELFORMAT_RGB888);
    default:
      throw DisplayError(DDERR_INVALIDMODE,
                         "display depth " + std::to_string(bitsPerPixel) + " is not drawn here");
  }
}

}  // namespace DX5

void EnumerateDisplayModes(DDraw::DisplayModeList& modes) {
  for (const DX5::ModeDescription& mode : DX5::GetDirectDraw().EnumDisplayModes()) {
    if (mode.format.bitsPerPixel > 8) modes.push_back(std::make_unique<DDraw::DisplayModeDescriptor>(mode));
  }
}

int32_t FindDeepestMode(const std::vector<DX5::ModeDescription>& modes, int32_t width, int32_t height) {
  int32_t deepest = 0;
  for (const DX5::ModeDescription& mode : modes) {
    if (mode.width == width && mode.height == height && mode.format.bitsPerPixel >= 16 &&
        mode.format.bitsPerPixel > deepest) {
      deepest = mode.format.bitsPerPixel;
    }
  }
  if (deepest == 0) throw BasicError(Resources::GetString(29));
  return deepest;
}

int32_t FindDeepestMode(int32_t width, int32_t height) {
  DDraw::DisplayModeList list;
  EnumerateDisplayModes(list);
  std::vector<DX5::ModeDescription> modes;
  for (auto& mode : list) {
    modes.push_back({mode->GetWidth(), mode->GetHeight(), {mode->GetBitsPerPixel(), 0, 0, 0},
                     mode->GetRefreshRate()});
  }
  return FindDeepestMode(modes, width, height);
}

std::string DisplayModeLabel(int32_t width, int32_t height, int32_t bitsPerPixel) {
  return std::to_string(width) + "x" + std::to_string(height) + " " +
         Resources::GetString(bitsPerPixel >= 24 ? 21 : 20) + " (" + std::to_string(bitsPerPixel) +
         Resources::GetString(22) + ")";
}

int32_t GetDirectXVersion() { return 0; }
