/*
 * Builds Qt widget dialogs from control tables and routes their events to a C-style procedure.
 * DialogBase::Create makes a DialogWindow, and Initialise creates each control in table order,
 * tagging it with its id as a dynamic property. It then sends WM_SETFONT and WM_INITDIALOG through
 * Send. Widget signals become WM_COMMAND messages carrying the control's id and a notification
 * code, and GetDlgItem finds a control again by that tag among the window's direct children.
 * UpDown stepper arrows keep a clamped position and mirror it into the edit created just before
 * them. Modal windows are deleted as soon as exec returns; modeless ones live until
 * DestroyModeless.
 */
#include "foundation/dialog_qt.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "foundation/resources.h"

namespace Ui {

namespace {

// Name of the dynamic property holding a control's id. A widget without the property is not a
// table control, so GetDlgItem and the default-focus search both skip it.
constexpr char kControlId[] = "pluvoControlId";

// [SECTION] Up-down arrows

class UpDown final : public QWidget {
 public:
  // The up arrow (+1) is added before the down arrow (-1). Auto-repeat keeps stepping while an
  // arrow is held, NoFocus leaves the caret in the edit, and Ignored sizing lets both arrows split
  // the widget's height. The buddy is null when the previous control was not a line edit.
  UpDown(QWidget* parent, QLineEdit* buddy) : QWidget(parent), buddy_(buddy) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int step : {+1, -1}) {
      auto* arrow = new QToolButton(this);
      arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
      arrow->setAutoRepeat(true);
      arrow->setFocusPolicy(Qt::NoFocus);
      arrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
      connect(arrow, &QToolButton::clicked, this, [this, step] { Step(step); });
      column->addWidget(arrow);
    }
    if (buddy_) buddy_->installEventFilter(this);
  }

  // Does not clamp the current position; the next SetPos or Step does. A lower bound above the
  // upper bound is a reversed range and is allowed.
  void SetRange(int32_t lower, int32_t upper) { lower_ = lower; upper_ = upper; }
  void SetPos(int32_t position) {
    // Clamps between min and max, so reversed ranges work too: for the range 100..0, a request of
    // 150 stores 100.
    position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
    if (buddy_) buddy_->setText(QString::number(position_));
  }
  int32_t Pos() const { return position_; }
  QLineEdit* buddy() const { return buddy_; }

 protected:
  // Only Up and Down key presses in the buddy are consumed, and only while the arrows are enabled;
  // every other key reaches the edit.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Step(key == Qt::Key_Up ? +1 : -1);
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  // The buddy's number is the current position when it reads as one.
  void Step(int step) {
    if (buddy_) {
      bool ok = false;
      // Typed text overrides the stored position before stepping. With "42" typed, Up gives 43.
      // Text that does not parse, such as "abc", keeps the last position.
      const int32_t typed = buddy_->text().trimmed().toInt(&ok);
      if (ok) position_ = typed;
    }
    // The arrow that points to the upper bound moves towards it, whichever way the range runs.
    SetPos(position_ + (upper_ >= lower_ ? step : -step));
  }

  QLineEdit* buddy_;
  // Until SetRange is called, the range is the reversed 100..0.
  int32_t lower_ = 100, upper_ = 0, position_ = 0;
};

// Returns null for a null control or any other widget type, so the free helpers below then do
// nothing or return 0.
UpDown* AsUpDown(QWidget* control) { return dynamic_cast<UpDown*>(control); }

}  // namespace

// A doubled "&&" is swapped for \x01 so that removing single ampersands keeps it, then restored.
// "Save && &Quit" is measured as "Save & Quit".
int TextWidth(const QLabel& label) {
  QString shown = label.text();
  if (label.buddy() || shown.contains('&')) {
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove('&');
    shown.replace(QChar(1), QChar('&'));
  }
  return label.fontMetrics().horizontalAdvance(shown);
}

void SetUpDownRange(QWidget* upDown, int32_t lower, int32_t upper) {
  if (UpDown* arrows = AsUpDown(upDown)) arrows->SetRange(lower, upper);
}
void SetUpDownPos(QWidget* upDown, int32_t position) {
  if (UpDown* arrows = AsUpDown(upDown)) arrows->SetPos(position);
}
int32_t GetUpDownPos(QWidget* upDown) {
  UpDown* arrows = AsUpDown(upDown);
  return arrows ? arrows->Pos() : 0;
}

// [SECTION] Control lookup and helpers

QWidget* GetDlgItem(QWidget* window, uint16_t id) {
  if (!window) return nullptr;
  for (QObject* child : window->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // The id alone is not enough, because an untagged widget also reads as id 0; the valid
    // property excludes it. Only direct children are searched, not nested widgets.
    if (widget && GetDlgCtrlId(widget) == id && widget->property(kControlId).isValid()) {
      return widget;
    }
  }
  return nullptr;
}

uint16_t GetDlgCtrlId(const QWidget* control) {
  const QVariant id = control ? control->property(kControlId) : QVariant();
  // A null control or a widget without the tag gives 0.
  return id.isValid() ? uint16_t(id.toUInt()) : 0;
}

void SetDlgCtrlId(QWidget* control, uint16_t id) { control->setProperty(kControlId, uint32_t(id)); }

BaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  // The advance of the 52 Latin letters and the font's line height are passed to DialogBaseUnits,
  // which derives the units from them.
  return DialogBaseUnits(
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
      metrics.height());
}

QRect ToQRect(const Rect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

bool IsChecked(QWidget* button) {
  auto* checkable = qobject_cast<QAbstractButton*>(button);
  return checkable && checkable->isChecked();
}

void SetChecked(QWidget* button, bool checked) {
  if (auto* checkable = qobject_cast<QAbstractButton*>(button)) checkable->setChecked(checked);
}

void Enable(QWidget* control, bool enabled) {
  if (control) control->setEnabled(enabled);
}

uint32_t GetItemInt(QWidget* control, bool* ok) {
  *ok = false;
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
  text = text.trimmed();
  if (text.isEmpty()) return 0;
  uint64_t value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return 0;
    // Digits accumulate in 64 bits and are checked after each one, so "4294967296" fails before
    // wrapping. A sign or an inner blank also fails.
    value = value * 10 + uint64_t(c.unicode() - u'0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  *ok = true;
  return uint32_t(value);
}

void SetItemText(QWidget* control, const std::string& text) {
  const QString value = QString::fromStdString(text);
  // The first matching widget type wins; any other non-null widget gets its window title set
  // instead.
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(value);
  else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(value);
  else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(value);
  else if (auto* view = qobject_cast<QPlainTextEdit*>(control)) view->setPlainText(value);
  else if (control) control->setWindowTitle(value);
}

bool AskYesNo(QWidget* owner, const std::string& text, const std::string& caption, MessageIcon icon) {
  // Information and None both show the question icon. Yes is the default button, so Enter answers
  // Yes.
  QMessageBox box(icon == MessageIcon::Error     ? QMessageBox::Critical
                  : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                 : QMessageBox::Question,
                  QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Error         ? QMessageBox::Critical
                  : icon == MessageIcon::Warning     ? QMessageBox::Warning
                  : icon == MessageIcon::Information ? QMessageBox::Information
                                                     : QMessageBox::NoIcon,
                  QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                  owner);
  box.exec();
}

// [SECTION] DialogWindow

DialogWindow::DialogWindow(const DialogTemplate& dialog, DialogProcedure procedure,
                           QWidget* parent, Role role)
    : QDialog(parent), template_(dialog), procedure_(procedure), role_(role),
      font_(QApplication::font()), units_(BaseUnitsOf(font_)) {
  // A child page gets plain widget flags so it can be embedded in its sheet; only a top-level
  // dialog takes the caption as its title.
  if (role_ == Role::Child) setWindowFlags(Qt::Widget);
  else setWindowTitle(QString::fromUtf8(dialog.caption.data(), qsizetype(dialog.caption.size())));
  setFont(font_);
  // The size is fixed from the table, so the user cannot resize the dialog.
  setFixedSize(TemplateSize());
}

DialogWindow::~DialogWindow() {
  // Sent while the controls still exist, as the procedure expects.
  if (!destroyed_) {
    destroyed_ = true;
    Send(WM_DESTROY);
  }
}

QSize DialogWindow::TemplateSize() const {
  const Rect size = MapDialogRect(units_, 0, 0, template_.width, template_.height);
  return QSize(size.Width(), size.Height());
}

void DialogWindow::Initialise() {
  QWidget* previous = nullptr;
  QLabel* waitingForBuddy = nullptr;
  // Order matters: `previous` is the control created last, which is the edit an UpDown binds to
  // and the control a waiting label's mnemonic targets.
  for (const ControlTemplate& control : template_.controls) {
    QWidget* before = previous;
    CreateControl(control, previous);
    // A label's mnemonic moves the focus to the control that follows it; a label after
    // up-down arrows names the edit they belong to.
    if (waitingForBuddy) waitingForBuddy->setBuddy(previous);
    waitingForBuddy = nullptr;
    auto* label = qobject_cast<QLabel*>(previous);
    if (!label || !label->text().contains('&')) continue;
    if (auto* arrows = dynamic_cast<UpDown*>(before); arrows && arrows->buddy()) {
      label->setBuddy(arrows->buddy());
    } else {
      waitingForBuddy = label;
    }
  }
  // Carries the address of font_, which DialogBase::DialogProc copies. It is sent first so the
  // font is known by the time WM_INITDIALOG is handled.
  Send(WM_SETFONT, reinterpret_cast<WParam>(&font_), 1);
  // TRUE from WM_INITDIALOG: the first control that takes the focus with Tab gets it;
  // FALSE: the procedure has placed the focus itself.
  if (Send(WM_INITDIALOG) != 0) {
    // Children are visited in creation order, so the first focusable control in the table gets the
    // focus; untagged, disabled and non-tab-focus widgets are passed over.
    for (QObject* child : children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (control && control->property(kControlId).isValid() && control->isEnabled() &&
          (control->focusPolicy() & Qt::TabFocus)) {
        control->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
}

intptr_t DialogWindow::Send(uint32_t message, WParam wparam, LParam lparam) {
  // With no procedure every message answers 0, which also means no default focus is given after
  // WM_INITDIALOG.
  return procedure_ ? procedure_(this, message, wparam, lparam) : 0;
}

void DialogWindow::SendCommand(uint16_t id, uint16_t notification, QWidget* control) {
  // The control pointer travels in lparam; reject passes null.
  Send(WM_COMMAND, MakeWParam(id, notification), reinterpret_cast<LParam>(control));
}

void DialogWindow::reject() {
  // Escape and the close box ask the procedure; it ends the dialog or not.
  if (role_ == Role::TopLevel) SendCommand(IDCANCEL, BN_CLICKED, nullptr);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  // A page leaves Enter and Escape to its sheet.
  if (role_ == Role::Child) {
    // Skipping QDialog's handler keeps its Enter and Escape behaviour out of pages; the key event
    // goes on to the parent widget.
    QWidget::keyPressEvent(event);
    return;
  }
  QDialog::keyPressEvent(event);
}

void DialogWindow::CreateControl(const ControlTemplate& control, QWidget*& previous) {
  const QString text = QString::fromUtf8(control.text.data(), qsizetype(control.text.size()));
  // Converts the table's dialog units to pixels with this window's base units.
  Rect rect = MapDialogRect(units_, control.x, control.y, control.width, control.height);
  const uint16_t id = control.id;
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::Label:
    case ControlKind::WrappedLabel: {
      auto* label = new QLabel(text, this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(control.kind == ControlKind::WrappedLabel);
      widget = label;
      break;
    }
    case ControlKind::Placeholder:
      widget = new QWidget(this);
      break;
    case ControlKind::GroupBox:
      widget = new QGroupBox(text, this);
      break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* button = new QPushButton(text, this);
      // Turning auto-default off keeps DefPushButton the only default button, however the focus
      // moves.
      button->setAutoDefault(false);
      button->setDefault(control.kind == ControlKind::DefPushButton);
      connect(button, &QPushButton::clicked, this, [this, id, button] { SendCommand(id, BN_CLICKED, button); });
      widget = button;
      break;
    }
    case ControlKind::AutoCheckBox: {
      auto* box = new QCheckBox(text, this);
      // Qt emits clicked only for user action, not for setChecked, so SetChecked sends no
      // WM_COMMAND.
      connect(box, &QCheckBox::clicked, this, [this, id, box] { SendCommand(id, BN_CLICKED, box); });
      widget = box;
      break;
    }
    case ControlKind::AutoRadioButton: {
      auto* radio = new QRadioButton(text, this);
      connect(radio, &QRadioButton::clicked, this, [this, id, radio] { SendCommand(id, BN_CLICKED, radio); });
      widget = radio;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      // textChanged also fires for programmatic text, so SetItemText and SetUpDownPos on the buddy
      // both send EN_CHANGE.
      connect(edit, &QLineEdit::textChanged, this, [this, id, edit] { SendCommand(id, EN_CHANGE, edit); });
      widget = edit;
      break;
    }
    case ControlKind::UpDown:
      // The arrows keep their own place right of the edit: the edit keeps the whole width of
      // its table entry, which the desktop's font needs for two digits.
      widget = new UpDown(this, qobject_cast<QLineEdit*>(previous));
      break;
    case ControlKind::DropDownList: {
      auto* combo = new QComboBox(this);
      // The table's height is the open list's height. For example, 80 px with units_.y = 16 shows
      // 5 rows, and at least 1 row is always shown.
      combo->setMaxVisibleItems(std::max(1, rect.Height() / std::max(1, units_.y)));
      connect(combo, qOverload<int>(&QComboBox::activated), this,
              [this, id, combo] { SendCommand(id, CBN_SELCHANGE, combo); });
      // The closed box takes its natural height rather than the table's tall one.
      rect.bottom = rect.top + combo->sizeHint().height();
      widget = combo;
      break;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(this);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      // Unlike the combo's activated, which fires only on user choice, currentRowChanged also
      // fires on programmatic row changes.
      connect(list, &QListWidget::currentRowChanged, this,
              [this, id, list] { SendCommand(id, LBN_SELCHANGE, list); });
      widget = list;
      break;
    }
    case ControlKind::Icon:
    case ControlKind::Bitmap: {
      auto* picture = new QLabel(this);
      const std::string key = text.toStdString();
      const Resources::Entry* entry = control.kind == ControlKind::Icon ? Resources::Find("icons", key)
                                                                        : Resources::FindBitmap(key);
      QPixmap pixmap;
      // A missing resource or undecodable data leaves an empty label in place.
      if (entry) pixmap.loadFromData(entry->bytes, uint(entry->size));
      if (!pixmap.isNull()) {
        picture->setPixmap(pixmap.scaled(rect.Width(), rect.Height(), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
      }
      picture->setAlignment(control.kind == ControlKind::Icon ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
      widget = picture;
      break;
    }
    case ControlKind::TextView: {
      auto* view = new QPlainTextEdit(text, this);
      view->setReadOnly(true);
      view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      widget = view;
      break;
    }
    case ControlKind::EtchedLine: {
      auto* line = new QFrame(this);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      // An etched line is always 2 px tall, whatever height the table gives it.
      rect.bottom = rect.top + 2;
      widget = line;
      break;
    }
  }
  // Texts keep their whole width: the desktop's font may be wider than the one the table was
  // laid out for.
  if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap()) {
    rect.right = rect.left + std::max(rect.Width(), TextWidth(*label));
  } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
    rect.right = rect.left + std::max(rect.Width(), widget->sizeHint().width());
  }
  SetDlgCtrlId(widget, id);
  widget->setGeometry(ToQRect(rect));
  widget->show();
  // Passed back so the next control can bind to this one.
  previous = widget;
}

// [SECTION] DialogBase

DialogBase::DialogBase(QWidget* parent, const DialogTemplate& dialog)
    : template_(dialog), parent_(parent) {}

DialogBase::~DialogBase() {
  if (modeless_) DestroyModeless();
}

bool DialogBase::DialogProc(uint32_t message, WParam wparam, LParam) {
  if (message != WM_SETFONT) return false;
  // wparam is the QFont pointer sent by Initialise; 0 keeps the old font. WM_SETFONT counts as
  // handled either way.
  if (wparam) font_ = *reinterpret_cast<const QFont*>(wparam);
  return true;
}

DialogWindow* DialogBase::Create() {
  auto* window = new DialogWindow(template_, GetDialogProcedure(), parent_,
                                  DialogWindow::Role::TopLevel);
  // Closing must not delete the window, because this object deletes it through window_ or DoModal.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  if (foreignOwner_ != 0) {
    // Calling winId creates the native window now, so windowHandle is non-null below.
    window->winId();  // gives the dialog its native window now
    if (QWindow* owner = QWindow::fromWinId(WId(foreignOwner_))) {
      owner->setParent(nullptr);
      // The foreign X window becomes the transient parent, which keeps the dialog above it.
      window->windowHandle()->setTransientParent(owner);
    }
  }
  window_ = window;
  window->Initialise();
  return window;
}

intptr_t DialogBase::DoModal() {
  DialogWindow* window = Create();
  window->setModal(true);
  // Returns the value given to done by EndDialog. Deleting the window afterwards sends WM_DESTROY,
  // and the stored pointers are cleared so none dangle.
  const intptr_t result = window->exec();
  delete window;
  if (window_ == window) window_ = nullptr;
  if (handle_ == window) handle_ = nullptr;
  return result;
}

void DialogBase::CreateModeless() {
  DialogWindow* window = Create();
  window->show();
  modeless_ = true;
}

void DialogBase::DestroyModeless() {
  delete window_;
  if (handle_ == window_) handle_ = nullptr;
  window_ = nullptr;
  modeless_ = false;
}

void DialogBase::EndDialog(intptr_t result) {
  // Does nothing until WM_INITDIALOG has set handle_.
  if (handle_) handle_->done(int(result));
}

// Gives null until WM_INITDIALOG has set handle_.
QWidget* DialogBase::GetItem(uint16_t id) { return GetDlgItem(handle_, id); }

Rect DialogBase::GetItemRect(QWidget* control) {
  if (!control || !handle_) return {};
  const QPoint topLeft = control->mapTo(handle_, QPoint(0, 0));
  // Right and bottom are left + width and top + height. A null control or missing handle gives an
  // empty Rect.
  return {topLeft.x(), topLeft.y(), topLeft.x() + control->width(), topLeft.y() + control->height()};
}

}  // namespace Ui
