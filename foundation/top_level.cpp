#include "foundation/top_level.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "foundation/error_report.h"
#include "foundation/resources.h"

namespace Application {
namespace {

constexpr uint16_t kSorryString = 26;
constexpr uint16_t kUnknownErrorString = 27;
constexpr uint16_t kAbnormalTerminationString = 28;
constexpr uint16_t kOutOfMemoryString = 31;

IErrorPresenter* g_presenter = nullptr;
RestoreDisplayFunction g_restoreDisplay = nullptr;
// Read once at installation: when memory has run out, looking it up could fail too.
std::string* g_outOfMemoryText = nullptr;

void WriteToStandardError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

std::string PlatformLine(const std::exception& error) {
  const auto* platform = dynamic_cast<const PlatformMessage*>(&error);
  return platform != nullptr && !platform->GetPlatformMessage().empty()
             ? "Platform: " + platform->GetPlatformMessage() + "\n"
             : std::string();
}

void ShowMessageWithDetail(const std::string& text, const std::string& detail) {
  WriteToStandardError(ErrorReport::WithUnixLineEnds(text) + "\n" + detail);
  if (g_presenter != nullptr) g_presenter->ShowMessage(ErrorReport::ProductTitle(), text);
}

void ShowReportWithDetail(const VerboseError& error, const std::string& detail) {
  const std::string title = ErrorReport::ProductTitle();
  const std::string report = ErrorReport::BuildErrorReport(ErrorReport::ReportHeader(title), error);
  WriteToStandardError(ErrorReport::WithUnixLineEnds(report) + detail);
  ErrorReport::WriteLastError(report + detail);
  if (g_presenter != nullptr) g_presenter->ShowReport(title, error.what(), report);
}

std::string OutOfMemoryText() {
  return g_outOfMemoryText != nullptr ? *g_outOfMemoryText : Resources::GetString(kOutOfMemoryString);
}

}  // namespace

void SetErrorPresenter(IErrorPresenter* presenter) { g_presenter = presenter; }

void ShowErrorMessage(const std::string& text) { ShowMessageWithDetail(text, ""); }

void ShowErrorReport(const VerboseError& error) { ShowReportWithDetail(error, ""); }

void RunTopLevel(const std::function<void()>& body) {
  try {
    body();
  } catch (const VerboseError& error) {
    ShowReportWithDetail(error, PlatformLine(error));
  } catch (const std::bad_alloc&) {
    // Allocations that fail without asking the handler (an array size that overflows, a
    // library's own allocator) end the same way as those that do.
    ShowErrorReport(VerboseError(OutOfMemoryText(), 0));
  } catch (const std::exception& error) {
    // The full stop is added even when the text has one already.
    ShowMessageWithDetail(Resources::GetString(kSorryString) + error.what() + ".", PlatformLine(error));
  } catch (...) {
    ShowErrorMessage(Resources::GetString(kUnknownErrorString));
  }
}

void InstallErrorHandlers(RestoreDisplayFunction restoreDisplay) {
  g_restoreDisplay = restoreDisplay;
  if (g_outOfMemoryText == nullptr) {
    try {
      g_outOfMemoryText = new std::string(Resources::GetString(kOutOfMemoryString));
    } catch (const std::exception&) {
      // A program without the text: a failed allocation is still reported, as a bad_alloc.
    }
  }
  std::set_terminate(OnTerminate);
  std::set_new_handler(OnOutOfMemory);
}

RestoreDisplayFunction GetRestoreDisplay() { return g_restoreDisplay; }

void OnTerminate() {
  static bool terminating = false;
  if (terminating) _exit(1);  // the report itself failed: nothing more can be shown
  terminating = true;
  if (g_restoreDisplay != nullptr) g_restoreDisplay();
  ShowErrorReport(VerboseError(Resources::GetString(kAbnormalTerminationString), 0));
  std::exit(1);
}

void OnOutOfMemory() {
  // Building the error needs memory too; if that fails, the plain allocation failure goes up
  // and the top-level handling reports it with the same text.
  static bool inside = false;
  if (inside || g_outOfMemoryText == nullptr) throw std::bad_alloc();
  inside = true;
  struct Leave {
    ~Leave() { inside = false; }
  } leave;
  throw VerboseError(*g_outOfMemoryText, 0);
}

}  // namespace Application
