// The report dialog and the message box of the top-level handling, on real widgets (offscreen).
#include <cstdlib>
#include <string>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "foundation/error_dialog_qt.h"
#include "foundation/error_report.h"
#include "foundation/top_level.h"
#include "tests/foundation/modal_script.h"

namespace {

// Text of a plain-text control by id, or a marker naming the id when the control is absent or of
// another type, so a failed lookup shows up in a comparison instead of crashing.
std::string ControlText(QWidget* dialog, uint16_t id) {
  auto* text = qobject_cast<QPlainTextEdit*>(Ui::GetDlgItem(dialog, id));
  return text ? text->toPlainText().toStdString() : "<no text control " + std::to_string(id) + ">";
}

// What ReadReportDialog saw on the dialog, filled in before it closes the dialog.
struct SeenDialog {
  std::string caption, errorText, report, request;
  bool icon = false, readOnly = false;
};

// Reads the report dialog on top, then presses OK (or Escape).
ModalScript::Step ReadReportDialog(SeenDialog* seen, bool escape = false) {
  return [seen, escape](QWidget* window) {
    // A window without control 102 is not the report dialog: the step returns false and leaves it
    // alone.
    if (!Ui::GetDlgItem(window, 102)) return false;
    seen->caption = window->windowTitle().toStdString();
    seen->errorText = ControlText(window, 101);
    seen->report = ControlText(window, 102);
    auto* icon = qobject_cast<QLabel*>(Ui::GetDlgItem(window, 100));
    seen->icon = icon && !icon->pixmap().isNull();
    auto* report = qobject_cast<QPlainTextEdit*>(Ui::GetDlgItem(window, 102));
    seen->readOnly = report && report->isReadOnly();
    // The request label has no id; an unwrapped label is recorded as a marker so the comparison
    // fails.
    if (auto* request = qobject_cast<QLabel*>(Ui::GetDlgItem(window, Ui::kNoId)))
      seen->request = request->wordWrap() ? request->text().toStdString() : "<not wrapped>";
    // The press or Escape is queued with a zero timer, so it runs after this step returns, inside
    // the dialog's own event loop.
    QTimer::singleShot(0, window, [window, escape] {
      if (escape) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &key);
      } else {
        qobject_cast<QPushButton*>(Ui::GetDlgItem(window, Ui::IDOK))->click();
      }
    });
    return true;
  };
}

TEST(VerboseErrorDialogTest, ShowsTheErrorAndTheReportAndEndsWithOkOrEscape) {
  const std::string report = "PR: Pluvo Screen Saver 2.0.6\r\nDX: 0.0\r\n\r\nDirectX error!\r\nSeverity: 1.\r\n\r\nST: 41B6A0 \r\n";
  // Escape must end the dialog with IDCANCEL and OK with IDOK, and both ways must show the same
  // content.
  for (const bool escape : {false, true}) {
    SeenDialog seen;
    ModalScript script;
    script.Then(ReadReportDialog(&seen, escape));
    VerboseErrorDialog dialog("Pluvo Screen Saver 2.0.6", "DirectX error!\r\nSeverity: 1.", report);
    EXPECT_EQ(dialog.DoModal(), escape ? Ui::IDCANCEL : Ui::IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(seen.caption, "Pluvo Screen Saver 2.0.6");
    // The controls show the texts with CRLF turned into LF.
    EXPECT_EQ(seen.errorText, "DirectX error!\nSeverity: 1.");
    EXPECT_EQ(seen.report, ErrorReport::WithUnixLineEnds(report));
    EXPECT_TRUE(seen.icon);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(seen.request, "Please copy and paste the following information in your message if you "
                            "contact our technical support:");
  }
}

TEST(ErrorDialogsTest, TheTopLevelHandlingShowsItsBoxes) {
  UseErrorDialogs();
  std::string text, caption;
  SeenDialog seen;
  ModalScript script;
  // The two throws below meet the message box first and the report dialog second, in that order.
  script.Then(AnswerMessage(&text, &caption)).Then(ReadReportDialog(&seen));
  testing::internal::CaptureStderr();
  // A plain standard exception gets the short message box; the VerboseError after it gets the
  // report dialog.
  Application::RunTopLevel([] { throw std::runtime_error("bad things"); });
  const VerboseError error("Abnormal program termination.", 0);
  Application::RunTopLevel([&] { throw error; });
  const std::string standardError = testing::internal::GetCapturedStderr();
  // The presenter set by UseErrorDialogs is removed, so later tests show no real boxes.
  Application::SetErrorPresenter(nullptr);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(text, "Sorry: bad things.");
  EXPECT_EQ(caption, "Pluvo Screen Saver 2.0.6");
  EXPECT_EQ(seen.errorText, "Abnormal program termination.");
  // Control 102 holds the report that standard error got (Qt may add its own notes between).
  EXPECT_EQ(standardError.rfind("Sorry: bad things.\n", 0), 0u) << standardError;
  EXPECT_TRUE(standardError.ends_with(seen.report)) << standardError;
  EXPECT_EQ(seen.report.rfind("PR: Pluvo Screen Saver 2.0.6\nDX: 0.0\n\nAbnormal program termination.\n\nOS: ", 0), 0u);
}

TEST(ErrorDialogsTest, UnderAScreenSaverHostNothingIsShown) {
  UseErrorDialogs();
  // With this variable set the top-level handling must show no window; the step below only records
  // whether one appears.
  setenv("XSCREENSAVER_WINDOW", "0x400001", 1);
  bool shown = false;
  ModalScript script;
  script.Then([&shown](QWidget* window) {
    shown = true;
    // A window that does appear is closed, so the test ends instead of blocking on it.
    QTimer::singleShot(0, window, [window] { window->close(); });
    return true;
  });
  testing::internal::CaptureStderr();
  Application::RunTopLevel([] { throw VerboseError("Abnormal program termination.", 0); });
  const std::string standardError = testing::internal::GetCapturedStderr();
  unsetenv("XSCREENSAVER_WINDOW");
  Application::SetErrorPresenter(nullptr);
  EXPECT_FALSE(shown);
  // The report still went out.
  EXPECT_NE(standardError.find("\nAbnormal program termination.\n"), std::string::npos);
}

TEST(ErrorDialogsTest, TheReporterProcessShowsWhatItIsGiven) {
  // Arguments as the reporter process receives them: the flag, the title, the error text and the
  // report.
  char program[] = "pluvo-screen-saver", flag[] = "--show-error-report", title[] = "Pluvo Screen Saver 2.0.6",
       what[] = "Exception ACCESS_VIOLATION (0xC0000005) at address 0041B6A0.",
       report[] = "PR: Pluvo Screen Saver 2.0.6\r\nDX: 0.0\r\n";
  char* asked[] = {program, flag, title, what, report, nullptr};
  char* other[] = {program, flag, title, nullptr};
  SeenDialog seen;
  ModalScript script;
  script.Then(ReadReportDialog(&seen));
  // With all five arguments it shows the dialog and returns true.
  EXPECT_TRUE(RunErrorReporterIfAsked(5, asked));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(seen.caption, title);
  EXPECT_EQ(seen.errorText, what);
  EXPECT_EQ(seen.report, "PR: Pluvo Screen Saver 2.0.6\nDX: 0.0\n");
  // Three arguments are not enough, so it returns false.
  EXPECT_FALSE(RunErrorReporterIfAsked(3, other));
}

}  // namespace
