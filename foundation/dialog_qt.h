// dialog_qt.h — dialogs from templates on Qt Widgets, driven by a dialog procedure.
//
// Provides
//   DialogProcedure   static procedure of a dialog or page class: (window, message, w, l)
//   DialogWindow      the widget of a dialog or page built from a DialogTemplate: it creates the
//                     controls, sends WM_SETFONT then WM_INITDIALOG, turns clicks, toggles,
//                     selections and edits into WM_COMMAND, Escape and the close box into
//                     WM_COMMAND IDCANCEL, and sends WM_DESTROY while its controls still exist
//   DialogBase        a dialog object: DoModal, CreateModeless, DestroyModeless, EndDialog,
//                     GetItem (by control id), GetItemRect (in the dialog's client coordinates)
//   DialogImpl<T>     the one live T; its static procedure finds it
//   control helpers   IsChecked, SetChecked, Enable, GetItemInt, SetItemText
//   MessageBox        a modal message box with an icon, owned by a window; AskYesNo asks
//
// Dialog units become pixels from the dialog font's average character size (dialog_template.h).
// The font is the desktop's user-interface font, not the one a template names: the dialogs then
// look like the rest of the desktop, and the units keep every layout in proportion.
#pragma once

#include <cstdint>
#include <string>

#include <QDialog>
#include <QFont>

#include "foundation/dialog_template.h"
#include "foundation/window_messages.h"

class QAbstractButton;
class QLabel;

namespace Ui {

class DialogWindow;
using DialogProcedure = intptr_t (*)(DialogWindow* window, uint32_t message, WParam wparam,
                                     LParam lparam);

class DialogWindow : public QDialog {
 public:
  enum class Role { TopLevel, Child };

  DialogWindow(const DialogTemplate& dialog, DialogProcedure procedure, QWidget* parent, Role role);
  ~DialogWindow() override;

  // Creates the controls and sends WM_SETFONT and WM_INITDIALOG. Call once.
  void Initialise();
  intptr_t Send(uint32_t message, WParam wparam = 0, LParam lparam = 0);

  const DialogTemplate& dialogTemplate() const { return template_; }
  BaseUnits baseUnits() const { return units_; }
  // The message-result slot of a page (what it answers to WM_NOTIFY).
  intptr_t messageResult = 0;

  // The pixel size of the whole template.
  QSize TemplateSize() const;

 protected:
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControl(const ControlTemplate& control, QWidget*& previous);
  void SendCommand(uint16_t id, uint16_t notification, QWidget* control);

  const DialogTemplate& template_;
  DialogProcedure procedure_;
  Role role_;
  QFont font_;
  BaseUnits units_;
  bool destroyed_ = false;
};

// The width of a label's text as shown (mnemonic marks taken out).
int TextWidth(const QLabel& label);

// The base units of a font (its average character width and line height in pixels).
BaseUnits BaseUnitsOf(const QFont& font);
QRect ToQRect(const Rect& rect);

// The direct child of `window` with that control id, or null.
QWidget* GetDlgItem(QWidget* window, uint16_t id);
uint16_t GetDlgCtrlId(const QWidget* control);
void SetDlgCtrlId(QWidget* control, uint16_t id);

class DialogBase {
 public:
  DialogBase(QWidget* parent, const DialogTemplate& dialog);
  DialogBase(const DialogBase&) = delete;
  DialogBase& operator=(const DialogBase&) = delete;

  // Handled messages return true. The default keeps the font of WM_SETFONT.
  virtual bool DialogProc(uint32_t message, WParam wparam, LParam lparam);
  virtual DialogProcedure GetDialogProcedure() = 0;

  // Runs the dialog until EndDialog; returns the value given to it.
  intptr_t DoModal();
  void CreateModeless();
  void DestroyModeless();
  void EndDialog(intptr_t result);

  // An X window the dialog stays above and is centred on (0: none); set before it is shown.
  void SetForeignOwner(uintptr_t windowId) { foreignOwner_ = windowId; }

  QWidget* GetItem(uint16_t id);
  Rect GetItemRect(QWidget* control);
  DialogWindow* GetHandle() { return handle_; }

 protected:
  ~DialogBase();

 private:
  template <class T> friend class DialogImpl;
  DialogWindow* Create();

  DialogWindow* handle_ = nullptr;  // from WM_INITDIALOG
  const DialogTemplate& template_;
  QWidget* parent_;
  QFont font_;
  bool modeless_ = false;
  uintptr_t foreignOwner_ = 0;
  DialogWindow* window_ = nullptr;  // the window this object made and must destroy
};

template <class T>
class DialogImpl : public DialogBase {
 public:
  DialogImpl(QWidget* parent, const DialogTemplate& dialog) : DialogBase(parent, dialog) {
    instance_ = this;  // T is not built yet: kept as the base until then
  }
  ~DialogImpl() { instance_ = nullptr; }

  DialogProcedure GetDialogProcedure() override { return &Procedure; }

  static T* Instance() { return static_cast<T*>(instance_); }

 private:
  static intptr_t Procedure(DialogWindow* window, uint32_t message, WParam wparam, LParam lparam) {
    if (!instance_) return 0;
    if (message == WM_INITDIALOG) instance_->handle_ = window;
    return uint8_t(instance_->DialogProc(message, wparam, lparam));
  }

  static inline DialogImpl* instance_ = nullptr;
};

bool IsChecked(QWidget* button);
void SetChecked(QWidget* button, bool checked);
void Enable(QWidget* control, bool enabled);
// The control's text as an unsigned number: blanks around it are allowed, anything else, an
// empty text or a value above 4294967295 is not a number (ok false, result 0).
uint32_t GetItemInt(QWidget* control, bool* ok);
void SetItemText(QWidget* control, const std::string& text);

// The up-down arrows of a template: they step the number in their buddy, the edit created just
// before them, within their range; the Up and Down keys in the edit step it too.
void SetUpDownRange(QWidget* upDown, int32_t lower, int32_t upper);
void SetUpDownPos(QWidget* upDown, int32_t position);
int32_t GetUpDownPos(QWidget* upDown);

enum class MessageIcon { Error, Warning, Information, None };
// Modal; true when the user answers Yes (Escape and the close box answer No).
bool AskYesNo(QWidget* owner, const std::string& text, const std::string& caption,
              MessageIcon icon = MessageIcon::Warning);
// Modal; returns when the user closes the box.
void MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                MessageIcon icon = MessageIcon::Error);

}  // namespace Ui
