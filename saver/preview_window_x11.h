// preview_window_x11.h — the still preview inside a host's window, over Xlib.
//
//   RunPreview(parent)   makes the preview window a child of the X window `parent`, filling
//                        it, paints the title picture (bitmap 104) scaled to fill by area
//                        averaging, and returns when the window is destroyed with its parent.
//                        With parent 0, no X display, or a parent that is not a window, it
//                        returns at once and nothing is shown.
//
// The window's WM_CLASS is "PluvoScreenSaverPreviewClass" and its title "Pluvo Screen Saver
// Preview". It repaints the whole picture whenever the server reports it exposed, and follows
// the parent's size. It selects no input: keys and clicks belong to the host. X errors about
// windows that vanished meanwhile are ignored while the preview runs.
#pragma once

#include "saver/desktop_x11.h"

void RunPreview(XWindowId parent);
