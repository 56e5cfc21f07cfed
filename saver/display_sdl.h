// display_sdl.h — the display device over SDL 2: the process-wide device, surfaces, modes.
//
// Provides
//   DX5::GetDirectDraw()      the device, created on first use (SDL's video subsystem)
//   DX5::CloseDisplay()       restores the display mode and releases the device
//   DX5::DisplayError         a DX5::Error that also keeps SDL's own message
//   DX5::NoDisplayError, RequireRealDisplay()   no real display to open
//   DDraw::Surface            one surface: copies, averaging stretch, back buffer, lock, flip
//   DDraw::SurfacePart        one rectangle of a surface as a pixel buffer (a monitor's part)
//   DDraw::DisplayModeDescriptor, EnumerateDisplayModes, FindDeepestMode, DisplayModeLabel
//   GetDirectXVersion()       0: there is no DirectX here
//
// How the device maps onto SDL
//   - The screen surface is the mode-sized picture that is on the screen; when the mode equals
//     the window (the usual case) it is the window's own surface, and its back buffer, the frame
//     surface, is drawn in the window's own pixels: nothing is on the screen until it is
//     presented, so a flip need not copy. Otherwise the frame is a system-memory SDL_Surface,
//     and a flip copies its changed areas into the screen. Either way it keeps its pixels
//     across presents.
//   - Flip presents only what changed in the frame since the last present: the rectangles
//     written through AddChangedRect and every copy into the frame, merged into 16-pixel tiles.
//   - Display modes are not switched on the real display: a mode other than the desktop's is
//     drawn at its own size and depth and presented scaled to the window.
//   - Several monitors: the window spans them all and the desktop's mode is the size of the
//     area that holds them; MonitorAreas tells where each one lies on a surface.
//   - Lost surface = the window's surface was replaced (resized, or the host window changed);
//     Restore takes the new one and presents the whole frame again. A frame drawn in the old
//     surface first moves into memory of its own, before SDL frees that surface, and back into
//     the new one when that fits the mode.
//   - Errors: every failing SDL call raises DX5::DisplayError with SDL's message; the codes
//     named by the frame loop are used where they fit (lost, busy, out of memory, bad mode).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "render/pixel_buffer.h"
#include "saver/picture.h"
#include "saver/screen_area.h"

struct SDL_Surface;
struct SDL_Window;

namespace DX5 {

inline constexpr int32_t DDERR_GENERIC = int32_t(0x80004005);
inline constexpr int32_t DDERR_OUTOFMEMORY = int32_t(0x8007000E);
inline constexpr int32_t DDERR_INVALIDMODE = int32_t(0x88760078);
inline constexpr int32_t DDERR_SURFACEBUSY = int32_t(0x887601AE);
inline constexpr int32_t DDERR_SURFACELOST = int32_t(0x887601C2);
inline constexpr int32_t DDERR_WASSTILLDRAWING = int32_t(0x8876021C);

inline constexpr uint32_t DDSCL_FULLSCREEN = 0x01;
inline constexpr uint32_t DDSCL_NOWINDOWCHANGES = 0x04;
inline constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

class DisplayError : public Error, public PlatformMessage {
 public:
  DisplayError(int32_t resultCode, std::string platformMessage)
      : Error(resultCode), PlatformMessage(std::move(platformMessage)) {}
};

// No display could be reached: the program's own sentence, with SDL's reason kept.
class NoDisplayError : public BasicError, public PlatformMessage {
 public:
  explicit NoDisplayError(std::string platformMessage);
};

// From now on the device opens only on a real display, SDL's x11 or wayland driver (those of
// them that SDL_VIDEODRIVER names, when it names any), never on SDL's offscreen or dummy
// drivers, which would run the saver unseen. Without one the device raises NoDisplayError.
void RequireRealDisplay();

struct PixelFormat {
  int32_t bitsPerPixel = 32;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

// What the platform reports for one display mode (the surface description of the mode).
struct ModeDescription {
  int32_t width = 0, height = 0;
  PixelFormat format;
  int32_t refreshRate = 0;
};

}  // namespace DX5

namespace DDraw {

class Surface : public IPixelBuffer {
 public:
  struct Shared;  // the platform surface; shared by the copies of one surface
  explicit Surface(std::shared_ptr<Shared> shared);
  ~Surface() override;

  virtual void CopyRect(Surface& target, const SurfaceRect& rect);  // left, bottom, right, top
  virtual void CopyTo(Surface& target, int32_t x, int32_t y);
  virtual void CopyAll(Surface& target);
  virtual void StretchTo(Surface& target);  // averaging scale onto the whole target
  virtual std::unique_ptr<Surface> GetBackBuffer();

  // The picture on the whole surface, or on one area of it: copied when it has that size (the
  // captured desktop), else scaled by averaging (a background picture, another mode).
  void DrawPicture(const Graphics::BitmapView& picture);
  void DrawPicture(const Graphics::BitmapView& picture, const ScreenArea& area);

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  DX5::PixelFormat GetPixelFormat() const;
  bool IsLost();
  void Restore();
  void Flip();  // the screen surface: present its back buffer
  void AddChangedRect(const SurfaceRect& rect);  // inclusive bounds, clipped here
  SDL_Surface* GetSdlSurface();  // for the SDL software renderer of the lightning

  SurfaceDesc Lock() override;
  void Unlock() override;

  // Reads back one pixel as 0x00RRGGBB (tests and the tools).
  uint32_t ReadPixel(int32_t x, int32_t y);

 private:
  std::shared_ptr<Shared> shared_;
};

// One rectangle of a surface, locked as a surface of its own: the rows of the rectangle with
// the whole surface's pitch. The surface must outlive it.
class SurfacePart : public IPixelBuffer {
 public:
  SurfacePart(Surface& surface, const ScreenArea& area) : surface_(&surface), area_(area) {}
  SurfaceDesc Lock() override;
  void Unlock() override { surface_->Unlock(); }
  const ScreenArea& Area() const { return area_; }

 private:
  Surface* surface_;
  ScreenArea area_;
};

class DisplayModeDescriptor {
 public:
  explicit DisplayModeDescriptor(const DX5::ModeDescription& mode) : mode_(mode) {}
  virtual ~DisplayModeDescriptor() = default;
  virtual int32_t GetWidth() { return mode_.width; }
  virtual int32_t GetHeight() { return mode_.height; }
  virtual int32_t GetBitsPerPixel() { return mode_.format.bitsPerPixel; }
  virtual int32_t GetRefreshRate() { return mode_.refreshRate; }

 private:
  DX5::ModeDescription mode_;
};

using DisplayModeList = std::vector<std::unique_ptr<DisplayModeDescriptor>>;

}  // namespace DDraw

namespace DX5 {

class DirectDraw {
 public:
  DirectDraw();
  ~DirectDraw();
  DirectDraw(const DirectDraw&) = delete;
  DirectDraw& operator=(const DirectDraw&) = delete;

  // The window the saver shows in and the monitors it covers, in desktop coordinates (none:
  // the first display's mode is the desktop). A host's window is the whole output.
  void SetOutputWindow(SDL_Window* window, std::vector<ScreenArea> monitors = {});
  // The mode of the output now: the desktop (the area holding every monitor), or the host's
  // window when drawing into one.
  ModeDescription GetDisplayMode();
  // Where each monitor lies on a surface of that size showing the whole output: the whole
  // surface when there is one monitor (or a host's window).
  std::vector<ScreenArea> MonitorAreas(int32_t width, int32_t height) const;
  std::vector<ModeDescription> EnumDisplayModes();
  void SetCooperativeLevel(SDL_Window* window, uint32_t flags);
  void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate);
  void RestoreDisplayMode();
  // The screen surface with one back buffer, at the mode set (or the window's own mode).
  std::unique_ptr<DDraw::Surface> CreateScreenSurface();
  std::unique_ptr<DDraw::Surface> CreateOffscreenSurface(int32_t width, int32_t height,
                                                         const PixelFormat& format);

 private:
  bool IsHostWindow() const;

  SDL_Window* window_ = nullptr;
  std::vector<ScreenArea> monitors_;
  bool modeSet_ = false;
  ModeDescription mode_;
};

DirectDraw& GetDirectDraw();
void CloseDisplay();
bool HasDirectDraw();
// At the end of the process: lets SDL release what it holds for the whole process.
void ReleasePlatform();

// The pixel layout this program uses for a depth (16: 5-6-5, 24: B, G, R bytes, 32: X, R, G,
// B); other depths raise DDERR_INVALIDMODE.
PixelFormat FormatForDepth(int32_t bitsPerPixel);

}  // namespace DX5

void EnumerateDisplayModes(DDraw::DisplayModeList& modes);
// Picks the deepest mode of that size from a list (first of equal depths), at least 16 bits;
// raises the string 29 error when there is none.
int32_t FindDeepestMode(const std::vector<DX5::ModeDescription>& modes, int32_t width, int32_t height);
int32_t FindDeepestMode(int32_t width, int32_t height);
std::string DisplayModeLabel(int32_t width, int32_t height, int32_t bitsPerPixel);
int32_t GetDirectXVersion();
