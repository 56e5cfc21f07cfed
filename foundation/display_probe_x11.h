// display_probe_x11.h — whether Qt can show windows here, asked before any Qt window.
//
// Qt ends the process when its platform cannot connect, so a program that only may show a
// window (an error dialog) asks here first, and a mode that must show one (the settings, the
// uninstall confirmation, the installer) reports a missing display instead.
//
//   CanOpenXDisplay()   the X display of $DISPLAY answers
//   CanShowWindows()    a Qt platform chosen on purpose ($QT_QPA_PLATFORM, offscreen in the
//                       tests), or else an X display that answers
//   NoDisplayReason()   why there is none, for an error's platform line: "DISPLAY is not set"
//                       or "cannot open display \"<name>\""
#pragma once

#include <string>

bool CanOpenXDisplay();
bool CanShowWindows();
std::string NoDisplayReason();
