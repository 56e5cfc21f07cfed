#include "foundation/display_probe_x11.h"

#include <X11/Xlib.h>

bool CanOpenXDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}
