/*
 * Builds the uninstall question as a dialog from a control table and supplies two IUserInterface
 * implementations: a Qt one with message boxes and the modal dialog, and a console one on the
 * standard streams. RunUninstallMode always uses the Qt one. RunKillMode picks the console one
 * when CanShowWindows reports no display, so the removal step runs either way. QtUserInterface
 * creates a QApplication only when none exists and owns it through application_.
 */
#include "uninstall/uninstall_dialogs_qt.h"

#include <QApplication>
#include <cstdio>

#include "foundation/display_probe_x11.h"
#include "foundation/resources.h"

namespace Uninstall {
namespace {

using Ui::ControlKind;

// Confirm compares the dialog's result with Ui::IDOK, so the "Yes" button must keep that id; the
// label and icon are not commands and carry kNoId.
constexpr Ui::ControlTemplate kConfirmControls[] = {
    {Ui::IDOK, ControlKind::DefPushButton, "Yes", 107, 47, 50, 14},
    {Ui::IDCANCEL, ControlKind::PushButton, "No", 163, 47, 50, 14},
    {Ui::kNoId, ControlKind::WrappedLabel,
     "This program will uninstall \"Pluvo Screen Saver\" from your computer.\n\nDo you want to continue?",
     35, 7, 178, 33},
    {Ui::kNoId, ControlKind::Icon, "103", 7, 7, 21, 20},
};

}  // namespace

const Ui::DialogTemplate kConfirmDialog = {106, "Uninstall", 220, 68, kConfirmControls};

bool ConfirmDialog::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  if (message == Ui::WM_INITDIALOG) return true;
  // Every command ends the dialog with wparam as its result, so "No" yields IDCANCEL and Confirm
  // returns false.
  if (message == Ui::WM_COMMAND) {
    EndDialog(intptr_t(wparam));
    return true;
  }
  return DialogBase::DialogProc(message, wparam, lparam);
}

QtUserInterface::QtUserInterface() {
  if (QApplication::instance() == nullptr) {
    // These are static because QApplication keeps referring to argc and argv for its whole life,
    // so they must outlive this constructor.
    static int argc = 1;
    static char name[] = "pluvo-screen-saver";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
}

QtUserInterface::~QtUserInterface() = default;

void QtUserInterface::ShowError(const std::string& text) {
  Ui::MessageBox(nullptr, text, Resources::GetString(kCaptionString), Ui::MessageIcon::Error);
}

bool QtUserInterface::Confirm() {
  ConfirmDialog dialog;
  return dialog.DoModal() == Ui::IDOK;
}

void QtUserInterface::ShowMessage(const std::string& text) {
  Ui::MessageBox(nullptr, text, Resources::GetString(kCaptionString), Ui::MessageIcon::None);
}

void RunUninstallMode() {
  QtUserInterface ui;
  RunUninstallProcedure(Resources::GetModulePath(), ui);
}

namespace {

// The removal copy without a display (started from a terminal, or its display gone meanwhile):
// it still removes, and says so on standard output, since Qt would end the process instead.
class ConsoleUserInterface : public IUserInterface {
 public:
  void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  // Answering no means RunUninstallProcedure would stop before removing anything; here it only
  // serves RunRemovalStep, which never asks.
  bool Confirm() override { return false; }
  void ShowMessage(const std::string& text) override { std::printf("%s\n", text.c_str()); }
};

}  // namespace

void RunKillMode(const std::string& victim) {
  if (!CanShowWindows()) {
    ConsoleUserInterface ui;
    RunRemovalStep(victim, ui);
    return;
  }
  QtUserInterface ui;
  RunRemovalStep(victim, ui);
}

}  // namespace Uninstall
