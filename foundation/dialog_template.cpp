/*
 * Turns dialog units into pixels by rounded integer scaling, finds a template's control by id, and
 * gives each distinct message name its own number, counting up from kFirstRegisteredMessage.
 */
#include "foundation/dialog_template.h"

#include <map>
#include <string>

namespace Ui {

namespace {

// value * numerator / denominator, rounded half away from zero.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
  const int64_t product = int64_t(value) * numerator;
  const int64_t half = denominator / 2;
  // Halves round away from zero, for example MulDiv(7, 6, 4): 42 plus 2, divided by 4, gives 11;
  // with -7, -44 divided by 4 gives -11.
  return int32_t(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

BaseUnits DialogBaseUnits(int32_t widthOfAlphabet, int32_t lineHeight) {
  // An alphabet 312 pixels wide gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
  return {(widthOfAlphabet / 26 + 1) / 2, lineHeight};
}

Rect MapDialogRect(const BaseUnits& units, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t left = MulDiv(x, units.x, 4);
  const int32_t top = MulDiv(y, units.y, 8);
  return {left, top, left + MulDiv(width, units.x, 4), top + MulDiv(height, units.y, 8)};
}

const ControlTemplate* FindControl(const DialogTemplate& dialog, uint16_t id) {
  for (const ControlTemplate& control : dialog.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

uint32_t RegisterWindowMessage(const char* name) {
  static std::map<std::string, uint32_t> registered;
  // The candidate number is computed before the insertion, so the first name gets
  // kFirstRegisteredMessage; a repeated name keeps its first number.
  const auto [entry, added] =
      registered.try_emplace(name, kFirstRegisteredMessage + uint32_t(registered.size()));
  return entry->second;
}

}  // namespace Ui
