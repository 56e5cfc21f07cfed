// display_probe_x11.h — whether the X display of $DISPLAY can be reached.
//
// Qt ends the process when its platform cannot connect, so a program that only may show a
// window (an error dialog) asks here first.
#pragma once

bool CanOpenXDisplay();
