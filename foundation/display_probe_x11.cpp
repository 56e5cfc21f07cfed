/*
 * Tells whether Qt can start here: a platform named in QT_QPA_PLATFORM suffices, otherwise an X
 * display must open, and NoDisplayReason words the failure from $DISPLAY.
 */
#include "foundation/display_probe_x11.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool CanOpenXDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

bool CanShowWindows() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform != nullptr && platform[0] != 0) || CanOpenXDisplay();
}

std::string NoDisplayReason() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == 0) return "DISPLAY is not set";
  return std::string("cannot open display \"") + display + "\"";
}
