// display_probe_x11.h — whether the X display of $DISPLAY can be reached.
//
// Qt ends the process when its platform cannot connect, so a program that only may show a
// window (an error dialog) asks here first, and a mode that must show one (the settings, the
// uninstall confirmation) reports a missing display as the saver does.
#pragma once

bool CanOpenXDisplay();
