// error_dialog_qt.h — the report dialog and the message box of the top-level handling, on Qt.
//
// Provides:
//   kVerboseErrorDialog   the "IDD_VERBOSE_ERROR" template: error icon (100), the error's text
//                         (101), a line asking to send the report, the report (102), OK (1)
//   VerboseErrorDialog    shows one error: the title as caption, the icon, the texts, and the
//                         warning beep when it opens; OK, Escape and the close box end it
//   UseErrorDialogs()     makes the top-level handling (top_level.h) show its message box and
//                         report dialog on the screen, besides standard error, whenever that is
//                         safe: not under a screen-saver host (XSCREENSAVER_WINDOW), and only
//                         with a Qt platform that can start (QT_QPA_PLATFORM given, or an X
//                         display that answers). A program without a QApplication has one while a
//                         box shows.
//   RunErrorReporterIfAsked(argc, argv)
//                         the reporter process of the fault handler (fault_signals.h):
//                         `<program> --show-error-report TITLE TEXT REPORT` shows the dialog and
//                         returns true; any other command line returns false at once
#pragma once

#include <string>

#include "foundation/dialog_qt.h"

extern const Ui::DialogTemplate kVerboseErrorDialog;

class VerboseErrorDialog : public Ui::DialogImpl<VerboseErrorDialog> {
 public:
  // `report` is the full report (error_report.h); its "\r\n" line ends are shown as lines.
  VerboseErrorDialog(std::string title, std::string errorText, std::string report);
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;

 private:
  std::string title_;
  std::string errorText_;
  std::string report_;
};

void UseErrorDialogs();
bool RunErrorReporterIfAsked(int argc, char** argv);
