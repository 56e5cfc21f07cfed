// window_messages.h — the message vocabulary of the window and dialog framework.
//
// Dialogs, property pages and controls talk in (message, wparam, lparam) triplets with the
// numbers below, whatever toolkit draws them: the Qt binding (dialog_qt.h, property_page_qt.h)
// turns clicks, edits, tab changes and OK into these messages. Keeping the numbers lets every
// page run the same dispatch: WM_COMMAND carries (notification << 16 | control id) and the
// control, WM_NOTIFY carries a NotifyHeader.
//
// Nothing here needs a toolkit.
#pragma once

#include <cstdint>

namespace Ui {

using WParam = uintptr_t;
using LParam = intptr_t;

// Messages.
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SETFONT = 0x0030;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_USER = 0x0400;
// Messages registered by name (RegisterWindowMessage) lie in this range.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// Command identifiers of the standard buttons.
inline constexpr uint16_t IDOK = 1;
inline constexpr uint16_t IDCANCEL = 2;

// Notification codes carried by WM_COMMAND.
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t CBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t EN_CHANGE = 0x0300;

// Property-sheet notifications (WM_NOTIFY) and the results a page gives them.
inline constexpr int32_t PSN_APPLY = -202;
inline constexpr int32_t PSN_RESET = -203;
inline constexpr intptr_t PSNRET_NOERROR = 0;
inline constexpr intptr_t PSNRET_INVALID = 1;
inline constexpr intptr_t PSNRET_INVALID_NOCHANGEPAGE = 2;

// Property-sheet and page flags.
inline constexpr uint32_t PSP_USEICONID = 0x0004;
inline constexpr uint32_t PSH_NOAPPLYNOW = 0x0080;
inline constexpr uint32_t PSH_PROPSHEETPAGE = 0x0008;

// Window styles, as far as this framework maps them onto a toolkit.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;

// Drag-list notifications (the registered "commctrl_DragListMsg").
inline constexpr uint32_t DL_BEGINDRAG = 0x0485;
inline constexpr uint32_t DL_DRAGGING = 0x0486;
inline constexpr uint32_t DL_DROPPED = 0x0487;
inline constexpr uint32_t DL_CANCELDRAG = 0x0488;
inline constexpr char kDragListMessageName[] = "commctrl_DragListMsg";

constexpr WParam MakeWParam(uint16_t low, uint16_t high) {
  return WParam(low) | (WParam(high) << 16);
}
constexpr uint16_t LowWord(WParam value) { return uint16_t(value & 0xFFFF); }
constexpr uint16_t HighWord(WParam value) { return uint16_t((value >> 16) & 0xFFFF); }

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What WM_NOTIFY points to: the window that sends it, its id and the notification code.
struct NotifyHeader {
  void* from = nullptr;
  uintptr_t idFrom = 0;
  int32_t code = 0;
};

// What a drag-list message points to: the notification, the list and the cursor on the screen.
struct DragListInfo {
  uint32_t notification = 0;
  void* list = nullptr;
  Point cursor;
};

// A process-wide number for a message name: the same name gives the same number.
uint32_t RegisterWindowMessage(const char* name);

}  // namespace Ui
