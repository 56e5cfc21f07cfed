// desktop_x11.h — what the saver needs from the X server directly.
//
//   CaptureDesktopPicture   the desktop as the user left it: the pixmap a screen-saver host
//                           put in its window's _SCREENSAVER_SCREENSHOT property, else the
//                           part of the root window that the monitors show. Nothing when
//                           there is no X display or it fails.
//   ListMonitors            the monitors XRandR reports (XRRGetMonitors), in root coordinates
//   HostWindowFromEnvironment  XSCREENSAVER_WINDOW (ParseWindowId), or 0
//   HostWindowWatch         tells when the host's window is gone; while it lives, X errors
//                           about that window are ignored instead of ending the process
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "saver/picture.h"
#include "saver/screen_area.h"

using XWindowId = unsigned long;

std::optional<Graphics::Bitmap> CaptureDesktopPicture(XWindowId hostWindow);
// Active monitors, in XRandR's order; empty without an X display or XRandR 1.5.
std::vector<ScreenArea> ListMonitors();
XWindowId HostWindowFromEnvironment();

// True when every pixel of the picture is black (a failed or blank capture).
bool IsBlackPicture(const Graphics::BitmapView& picture);

class HostWindowWatch {
 public:
  explicit HostWindowWatch(XWindowId window);
  ~HostWindowWatch();
  HostWindowWatch(const HostWindowWatch&) = delete;
  HostWindowWatch& operator=(const HostWindowWatch&) = delete;
  bool IsGone();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
