/*
 * Shows fatal errors on screen through Qt. UseErrorDialogs installs a presenter that the top-level
 * handling calls with messages and reports, and RunErrorReporterIfAsked brings the fault handler's
 * reporter process to the same report dialog. Both paths check DialogsAreSafe first, then keep a
 * QApplication alive only while the box shows, if the program has none. VerboseErrorDialog fills
 * its controls on WM_INITDIALOG, ends on OK or Cancel, and leaves other messages to DialogBase.
 */
#include "foundation/error_dialog_qt.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>

#include "foundation/display_probe_x11.h"
#include "foundation/error_report.h"
#include "foundation/fault_signals.h"
#include "foundation/top_level.h"

namespace {

using Ui::ControlKind;

constexpr uint16_t kIconId = 100;
constexpr uint16_t kErrorTextId = 101;
constexpr uint16_t kReportId = 102;

// The request label is the only kNoId entry, which lets DialogProc look it up by that id.
constexpr Ui::ControlTemplate kVerboseErrorControls[] = {
    {kIconId, ControlKind::Label, "", 7, 7, 21, 20},
    {kErrorTextId, ControlKind::TextView, "", 34, 7, 192, 24},
    {Ui::kNoId, ControlKind::Label,
     "Please copy and paste the following information in your message if you contact our "
     "technical support:",
     7, 38, 217, 16},
    {kReportId, ControlKind::TextView, "", 7, 57, 219, 98},
    {Ui::IDOK, ControlKind::DefPushButton, "OK", 176, 162, 50, 14},
};

// A QApplication for as long as a box shows, in programs that have none. It goes before the
// program's static objects do: Qt must not be torn down during exit.
class ApplicationScope {
 public:
  // An application the program already has is reused; one made here is destroyed by the unique_ptr
  // when the scope ends.
  ApplicationScope() {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
  }

 private:
  // Static storage, since QApplication keeps argc by reference and expects argc and argv to
  // outlive it.
  static inline int argc_ = 1;
  static inline char name_[] = "pluvo";
  static inline char* argv_[] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

bool DialogsAreSafe() {
  if (std::getenv("XSCREENSAVER_WINDOW") != nullptr) return false;  // the host owns the screen
  // An existing application means a platform has already started.
  if (QApplication::instance() != nullptr) return true;
  return CanShowWindows();
}

class DialogPresenter : public Application::IErrorPresenter {
 public:
  void ShowMessage(const std::string& title, const std::string& text) override {
    if (!DialogsAreSafe()) return;
    // Declared before the box, so the application outlives it and is destroyed only after the box
    // returns.
    ApplicationScope application;
    Ui::MessageBox(nullptr, ErrorReport::WithUnixLineEnds(text), title, Ui::MessageIcon::Error);
  }
  void ShowReport(const std::string& title, const std::string& errorText,
                  const std::string& report) override {
    if (!DialogsAreSafe()) return;
    ApplicationScope application;
    VerboseErrorDialog dialog(title, errorText, report);
    dialog.DoModal();
  }
};

}  // namespace

const Ui::DialogTemplate kVerboseErrorDialog = {0, "", 233, 183, kVerboseErrorControls};

VerboseErrorDialog::VerboseErrorDialog(std::string title, std::string errorText, std::string report)
    : DialogImpl(nullptr, kVerboseErrorDialog), title_(std::move(title)),
      errorText_(std::move(errorText)), report_(std::move(report)) {}

bool VerboseErrorDialog::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  switch (message) {
    case Ui::WM_INITDIALOG: {
      Ui::DialogWindow* window = GetHandle();
      window->setWindowTitle(QString::fromStdString(title_));
      if (auto* icon = qobject_cast<QLabel*>(GetItem(kIconId))) {
        // The smaller side of the label sizes the pixmap, so the icon stays square inside it.
        const int size = std::min(icon->width(), icon->height());
        icon->setPixmap(window->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
      }
      // The request spans two lines of its box.
      if (auto* request = qobject_cast<QLabel*>(GetItem(Ui::kNoId))) request->setWordWrap(true);
      if (auto* text = qobject_cast<QPlainTextEdit*>(GetItem(kErrorTextId)))
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);  // two lines: room for the text
      Ui::SetItemText(GetItem(kErrorTextId), ErrorReport::WithUnixLineEnds(errorText_));
      Ui::SetItemText(GetItem(kReportId), ErrorReport::WithUnixLineEnds(report_));
      // The frame, title bar included, is centred on the screen's available area.
      if (QScreen* screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
      }
      QApplication::beep();
      return true;
    }
    case Ui::WM_COMMAND: {
      const uint16_t id = Ui::LowWord(wparam);
      // Other command ids still count as handled, so they never reach DialogBase.
      if (id == Ui::IDOK || id == Ui::IDCANCEL) EndDialog(id);
      return true;
    }
  }
  return DialogBase::DialogProc(message, wparam, lparam);
}

void UseErrorDialogs() {
  // Static, so the pointer given to SetErrorPresenter stays valid until the program ends.
  static DialogPresenter presenter;
  Application::SetErrorPresenter(&presenter);
}

bool RunErrorReporterIfAsked(int argc, char** argv) {
  // argc is checked first, so argv[1] is read only when it exists; argv[2], argv[3] and argv[4]
  // are the title, text and report.
  if (argc != 5 || std::strcmp(argv[1], FaultSignals::kReporterSwitch) != 0) return false;
  if (DialogsAreSafe()) {
    ApplicationScope application;
    VerboseErrorDialog dialog(argv[2], argv[3], argv[4]);
    dialog.DoModal();
  }
  // True even when no dialog could show, so the reporter process does not go on as the normal
  // program.
  return true;
}
