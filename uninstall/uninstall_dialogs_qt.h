// uninstall_dialogs_qt.h — the uninstall mode's question and messages on Qt Widgets.
//
//   kConfirmDialog     dialog 106 as data: "Yes" (IDOK, default), "No" (IDCANCEL), the question
//                      and icon 103
//   ConfirmDialog      its procedure: any command ends it with that command's id
//   QtUserInterface    Uninstall::IUserInterface with owner-less message boxes (caption string 1;
//                      errors with the error icon, the closing message with none) and the
//                      dialog; makes the application object when there is none yet
//   RunUninstallMode / RunKillMode   the saver's two run modes
#pragma once

#include <memory>
#include <string>

#include "foundation/dialog_qt.h"
#include "uninstall/uninstall_mode.h"

class QApplication;

namespace Uninstall {

extern const Ui::DialogTemplate kConfirmDialog;

class ConfirmDialog : public Ui::DialogImpl<ConfirmDialog> {
 public:
  ConfirmDialog() : DialogImpl(nullptr, kConfirmDialog) {}
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;
};

class QtUserInterface : public IUserInterface {
 public:
  QtUserInterface();
  ~QtUserInterface() override;
  void ShowError(const std::string& text) override;
  bool Confirm() override;
  void ShowMessage(const std::string& text) override;

 private:
  std::unique_ptr<QApplication> application_;  // only when this object made it
};

void RunUninstallMode();
void RunKillMode(const std::string& victim);

}  // namespace Uninstall
