/*
 * Maps the framework's window styles and geometry onto the QWidget each WindowBase holds: GetStyle
 * reads the widget's state back as WS_ flags, SetStyle applies only WS_VISIBLE and WS_DISABLED,
 * and the other calls pass straight to the widget.
 */
#include "foundation/window_qt.h"

namespace Ui {

uint32_t WindowBase::GetStyle() {
  uint32_t style = 0;
  if (!handle_->isWindow()) style |= WS_CHILD;
  if (!handle_->isHidden()) style |= WS_VISIBLE;
  if (!handle_->isEnabled()) style |= WS_DISABLED;
  if (handle_->focusPolicy() & Qt::TabFocus) style |= WS_TABSTOP;
  return style;
}

Rect WindowBase::GetClientArea() {
  const QRect area = handle_->contentsRect();
  return {0, 0, area.width(), area.height()};
}

void WindowBase::Show() { handle_->show(); }
void WindowBase::Hide() { handle_->hide(); }
void WindowBase::Focus() { handle_->setFocus(Qt::OtherFocusReason); }

void WindowBase::SetStyle(uint32_t style) {
  handle_->setEnabled(!(style & WS_DISABLED));
  handle_->setVisible(style & WS_VISIBLE);
  handle_->update();
}

void WindowBase::Resize(int32_t width, int32_t height) { handle_->resize(width, height); }

void WindowBase::Reparent(IWindow& parent) {
  // setParent hides the widget, so its visibility is read first and restored after the move.
  const bool visible = !handle_->isHidden();
  handle_->setParent(parent.GetHandle());
  handle_->setVisible(visible);
}

}  // namespace Ui
