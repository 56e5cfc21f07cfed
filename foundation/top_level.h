// top_level.h — where every error of a program ends, and the process-wide error handlers.
//
// Provides:
//   RunTopLevel(body)     runs the program's body; an error that escapes it ends here:
//                           a VerboseError          -> ShowErrorReport
//                           a failed allocation     -> ShowErrorReport with string 31
//                           any standard exception  -> ShowErrorMessage("Sorry: " + text + ".")
//                           anything else           -> ShowErrorMessage(string 27)
//                         The body's objects are gone (the display is back) before anything is
//                         shown. Call it from main and return 0 afterwards.
//   ShowErrorMessage(text)  the text on standard error, then in a message box
//   ShowErrorReport(error)  the report (error_report.h) on standard error and in
//                         $XDG_CACHE_HOME/pluvo/last-error.txt, then in the report dialog
//   InstallErrorHandlers(restoreDisplay)
//                         the terminate handler (OnTerminate) and the allocation-failure
//                         handler (OnOutOfMemory); restoreDisplay (may be null) gives the screen
//                         back when the program dies abnormally
//   IErrorPresenter, SetErrorPresenter
//                         who shows the message box and the report dialog; with none (no
//                         display, or under a screen-saver host) standard error and the file are
//                         all there is
//
// An error that also carries a PlatformMessage (SDL's own reason) gets a "Platform: " line
// after its text on standard error and in the file.
#pragma once

#include <functional>
#include <string>

#include "foundation/errors.h"

namespace Application {

class IErrorPresenter {
 public:
  virtual ~IErrorPresenter() = default;
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  virtual void ShowReport(const std::string& title, const std::string& errorText,
                          const std::string& report) = 0;
};

void SetErrorPresenter(IErrorPresenter* presenter);

void ShowErrorMessage(const std::string& text);
void ShowErrorReport(const VerboseError& error);

void RunTopLevel(const std::function<void()>& body);

using RestoreDisplayFunction = void (*)();
void InstallErrorHandlers(RestoreDisplayFunction restoreDisplay);
// The function given to InstallErrorHandlers, or null.
RestoreDisplayFunction GetRestoreDisplay();

[[noreturn]] void OnTerminate();
[[noreturn]] void OnOutOfMemory();

}  // namespace Application
