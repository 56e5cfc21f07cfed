// dialog_template.h — dialogs and property pages described as data.
//
// A DialogTemplate lists a dialog's size and controls; every position and size is in dialog
// units: a horizontal unit is a quarter of the dialog font's average character width, a vertical
// unit an eighth of its character height. DialogBaseUnits and MapDialogRect turn them into
// pixels exactly as the classic dialog manager does (rounded multiplication), so a dialog keeps
// its proportions with any font and any scale.
//
// Texts are as shown, with "&" before the mnemonic letter ("&&" for a plain ampersand).
//
//   constexpr ControlTemplate kControls[] = {
//     {1007, ControlKind::PushButton, "Options...", 7, 115, 133, 14},
//   };
//   constexpr DialogTemplate kSettings = {101, "", 147, 188, kControls};
//
// Nothing here needs a toolkit; dialog_qt.h builds the widgets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/window_messages.h"

namespace Ui {

enum class ControlKind {
  Label,          // static text, left aligned
  WrappedLabel,   // static text, left aligned, its lines broken between words to fit the width
  Placeholder,    // an empty static rectangle that a trackbar or custom control fills
  GroupBox,
  PushButton,
  DefPushButton,  // the button Enter presses
  AutoCheckBox,
  AutoRadioButton,
  Edit,           // one line of text, scrolling sideways
  UpDown,         // arrows that step the number in the edit before it (its buddy)
  DropDownList,   // a combo box whose list only drops down; the height is the open list's
  ListBox,        // one selection, notifies, not sorted
  Icon,           // an icon resource (the text is its key), kept square and centred
  Bitmap,         // a bitmap resource (the text is its key), scaled into the rectangle
  TextView,       // many lines of read-only text with a vertical scroll bar and a border
  EtchedLine,     // a sunken horizontal line
};

inline constexpr uint16_t kNoId = 0xFFFF;  // labels and group boxes that nobody looks up

struct ControlTemplate {
  uint16_t id;
  ControlKind kind;
  std::string_view text;
  int16_t x, y, width, height;  // dialog units
};

struct DialogTemplate {
  uint16_t id;
  std::string_view caption;  // a property page's tab title
  int16_t width, height;     // dialog units
  std::span<const ControlTemplate> controls;
};

// The pixel size of one average character of the dialog font: width is the average advance of
// "A".."Z" "a".."z" rounded ((sum / 26 + 1) / 2), height the font's line height.
struct BaseUnits {
  int32_t x = 0, y = 0;
};

BaseUnits DialogBaseUnits(int32_t widthOfAlphabet, int32_t lineHeight);
Rect MapDialogRect(const BaseUnits& units, int32_t x, int32_t y, int32_t width, int32_t height);

// The first control with this id, or null.
const ControlTemplate* FindControl(const DialogTemplate& dialog, uint16_t id);

}  // namespace Ui
