// desktop_x11.h — what the saver needs from the X server directly.
//
//   CaptureDesktopPicture   the desktop as the user left it: the pixmap a screen-saver host
//                           put in its window's _SCREENSAVER_SCREENSHOT property, else the
//                           root window. Nothing when there is no X display or it fails.
//   HostWindowFromEnvironment  XSCREENSAVER_WINDOW (ParseWindowId), or 0
//   HostWindowWatch         tells when the host's window is gone; while it lives, X errors
//                           about that window are ignored instead of ending the process
#pragma once

#include <memory>
#include <optional>

#include "saver/picture.h"

using XWindowId = unsigned long;

std::optional<Graphics::Bitmap> CaptureDesktopPicture(XWindowId hostWindow);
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
