// Where errors end: the report text, the top-level handling, the terminate and allocation
// handlers, and the processor-fault handlers (real faults, in child processes).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/fault_signals.h"
#include "foundation/resources.h"
#include "foundation/top_level.h"

namespace {

// Splits at each occurrence of end and always keeps the text after the last one, so a text ending
// in the separator gives a final empty line, e.g. "a\r\nb\r\n" gives "a", "b" and "".
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\r\n") {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// True only for a non-empty run of upper-case hexadecimal digits; lower case fails.
bool IsHex(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// "A1 B2 C3 ": upper-case hexadecimal numbers, each followed by one blank.
bool IsTrace(std::string_view text) {
  // Requiring the trailing blank also means find always succeeds inside the loop, so blank is
  // never npos; a double blank gives an empty number, which IsHex rejects.
  if (text.empty() || text.back() != ' ') return false;
  for (size_t start = 0; start < text.size();) {
    const size_t blank = text.find(' ', start);
    if (!IsHex(text.substr(start, blank - start))) return false;
    start = blank + 1;
  }
  return true;
}

// Points XDG_CACHE_HOME at a fresh folder for its lifetime, so the last-error file written by the
// error handling lands there and can be read back.
class TemporaryCache {
 public:
  TemporaryCache() {
    char pattern[] = "/tmp/pluvo-cache-XXXXXX";
    path_ = mkdtemp(pattern);
    setenv("XDG_CACHE_HOME", path_.c_str(), 1);
  }
  ~TemporaryCache() {
    unsetenv("XDG_CACHE_HOME");
    std::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string LastError() const { return ReadFile(path_ + "/pluvo/last-error.txt"); }

 private:
  std::string path_;
};

TEST(ErrorReportTest, LinesOfTheReport) {
  const VerboseError error("Abnormal program termination.", 0);
  const std::string report =
      ErrorReport::BuildErrorReport(ErrorReport::ReportHeader(ErrorReport::ProductTitle()), error);
  const std::vector<std::string> lines = Lines(report);
  // Nine pieces: eight lines, each ended by CRLF, then the empty remainder.
  ASSERT_EQ(lines.size(), 9u) << report;
  EXPECT_EQ(lines[0], "PR: Pluvo Screen Saver 2.0.6");
  EXPECT_EQ(lines[1], "DX: 0.0");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Abnormal program termination.");
  EXPECT_EQ(lines[4], "");
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  // The OS line starts with this machine's uname description, followed by memory as used and total
  // megabytes ending in M.
  EXPECT_EQ(lines[5].rfind("OS: " + ErrorReport::OsDescriptionOf(system) + " ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[5].back(), 'M') << lines[5];
  EXPECT_NE(lines[5].find("M/"), std::string::npos) << lines[5];
  EXPECT_EQ(lines[6].substr(0, 4), "MB: ");
  // After "MB: " come at least eight hexadecimal digits.
  EXPECT_TRUE(IsHex(lines[6].substr(4)) && lines[6].size() >= 12) << lines[6];
  EXPECT_EQ(lines[7], "ST: " + error.GetTrace());
  EXPECT_TRUE(IsTrace(error.GetTrace())) << lines[7];
  EXPECT_EQ(lines[8], "");  // the last line ends with a line break too
}

TEST(ErrorReportTest, OsAndMemoryDescriptions) {
  struct Case {
    const char* release;
    const char* text;
  };
  // The description is major.minor, the third number in brackets, then the system name and full
  // release; a release without leading numbers gives 0.0 (0).
  const Case cases[] = {
      {"6.1.0-18-amd64", "6.1 (0) Linux 6.1.0-18-amd64"},
      {"5.15.153.1-microsoft-standard-WSL2", "5.15 (153) Linux 5.15.153.1-microsoft-standard-WSL2"},
      {"weird", "0.0 (0) Linux weird"},
  };
  for (const Case& c : cases) {
    utsname system{};
    std::snprintf(system.sysname, sizeof system.sysname, "Linux");
    std::snprintf(system.release, sizeof system.release, "%s", c.release);
    EXPECT_EQ(ErrorReport::OsDescriptionOf(system), c.text);
  }
  // Megabytes are truncated: 201 MiB plus 1048575 bytes, one byte short of 202 MiB, still shows
  // 201M.
  EXPECT_EQ(ErrorReport::MemoryDescriptionOf((201ull << 20) + 1048575, 511ull << 20), "201M/511M");
  // 64 GiB shows as 65536M, so large totals stay in megabytes.
  EXPECT_EQ(ErrorReport::MemoryDescriptionOf(0, 64ull << 30), "0M/65536M");
}

// Records what the top-level handling would show.
class RecordingPresenter : public Application::IErrorPresenter {
 public:
  // Installed as the presenter for its lifetime and removed when destroyed, so no case sees
  // another case's boxes.
  RecordingPresenter() { Application::SetErrorPresenter(this); }
  ~RecordingPresenter() override { Application::SetErrorPresenter(nullptr); }
  void ShowMessage(const std::string& title, const std::string& text) override {
    shown.push_back("message|" + title + "|" + text);
  }
  void ShowReport(const std::string& title, const std::string& errorText, const std::string& report) override {
    shown.push_back("report|" + title + "|" + errorText);
    lastReport = report;
  }
  std::vector<std::string> shown;
  std::string lastReport;
};

// Carries a platform message as a second base, to check that the platform's reason is printed
// after the text.
class DisplayLikeError : public BasicError, public PlatformMessage {
 public:
  DisplayLikeError() : BasicError("No screen"), PlatformMessage("x11 not available") {}
};

TEST(TopLevelTest, EachKindOfErrorEndsInItsBoxWithItsText) {
  Application::InstallErrorHandlers(nullptr);
  const std::string title = "Pluvo Screen Saver 2.0.6";
  const std::string outOfMemory = Resources::GetString(31);
  ASSERT_EQ(outOfMemory.rfind("There is not enough memory", 0), 0u);
  struct Case {
    const char* name;
    std::function<void()> body;
    std::string shown;
  };
  // volatile keeps the compiler from treating the size as a known constant.
  volatile size_t huge = SIZE_MAX / 4;
  // Basic and standard library errors get "Sorry: " and a full stop, even after an existing stop;
  // unknown throws get a fixed text; verbose errors and allocation failures get the report; a body
  // that throws nothing shows nothing.
  const Case cases[] = {
      {"basic error with a full stop", [] { throw BasicError("Cannot open the file."); },
       "message|" + title + "|Sorry: Cannot open the file.."},
      {"standard library error", [] { throw std::length_error("vector::reserve"); },
       "message|" + title + "|Sorry: vector::reserve."},
      {"unknown exception", [] { throw 42; }, "message|" + title + "|Sorry, unknown internal error."},
      {"verbose error", [] { throw VerboseError("Abnormal program termination.", 0); },
       "report|" + title + "|Abnormal program termination."},
      // An array size that overflows fails before the allocator is asked.
      {"failed allocation", [&] { delete[] new int[huge]; }, "report|" + title + "|" + outOfMemory},
      // The allocator's handler, as the allocator calls it when memory runs out.
      {"allocation handler", [] { std::get_new_handler()(); }, "report|" + title + "|" + outOfMemory},
      {"nothing", [] {}, ""},
  };
  for (const Case& c : cases) {
    TemporaryCache cache;
    RecordingPresenter presenter;
    testing::internal::CaptureStderr();
    Application::RunTopLevel(c.body);
    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(presenter.shown.empty() ? "" : presenter.shown.front(), c.shown) << c.name;
    EXPECT_LE(presenter.shown.size(), 1u) << c.name;
    // For message boxes, standard error gets only the text after the last '|' plus a line break.
    if (c.shown.rfind("message|", 0) == 0) {
      EXPECT_EQ(standardError, c.shown.substr(c.shown.rfind('|') + 1) + "\n") << c.name;
    } else if (!c.shown.empty()) {
      // The report goes to standard error and the file with plain line ends.
      EXPECT_EQ(standardError, ErrorReport::WithUnixLineEnds(presenter.lastReport)) << c.name;
      EXPECT_EQ(cache.LastError(), standardError) << c.name;
    }
  }
}

TEST(TopLevelTest, ThePlatformsReasonFollowsTheText) {
  RecordingPresenter presenter;
  testing::internal::CaptureStderr();
  Application::RunTopLevel([] { throw DisplayLikeError(); });
  // The platform's reason goes to standard error on its own line but never into the box.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sorry: No screen.\nPlatform: x11 not available\n");
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0], "message|Pluvo Screen Saver 2.0.6|Sorry: No screen.");
}

// Prints a marker so the tests can see that the display restore ran, and when.
void RestoreDisplayForTest() { std::fputs("display restored\n", stderr); }

TEST(TopLevelDeathTest, TerminateRestoresTheDisplayThenReportsAndExitsWithOne) {
  // The threadsafe style re-runs the test binary for the death test instead of just forking a
  // process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TemporaryCache cache;
  // The restore marker must come before the report, and the process must exit with 1.
  EXPECT_EXIT(
      {
        Application::InstallErrorHandlers(RestoreDisplayForTest);
        std::terminate();
      },
      testing::ExitedWithCode(1), "display restored\nPR: Pluvo Screen Saver 2.0.6\nDX: 0.0\n\nAbnormal program termination.\n");
}

// [SECTION] Processor faults

TEST(FaultSignalsTest, SignalsMapToTheExceptionCodes) {
  struct Case {
    int signal, code;
    uint32_t exception;
  };
  // Each signal and si_code pair maps to one fixed exception code; the two privileged cases share
  // a code.
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGSEGV, SEGV_ACCERR, 0xC0000005},
      {SIGBUS, BUS_ADRALN, 0x80000002},   {SIGBUS, BUS_ADRERR, 0xC0000006},
      {SIGFPE, FPE_INTDIV, 0xC0000094},   {SIGFPE, FPE_INTOVF, 0xC0000095},
      {SIGFPE, FPE_FLTDIV, 0xC000008E},   {SIGFPE, FPE_FLTOVF, 0xC0000091},
      {SIGFPE, FPE_FLTUND, 0xC0000093},   {SIGFPE, FPE_FLTRES, 0xC000008F},
      {SIGFPE, FPE_FLTINV, 0xC0000090},   {SIGFPE, FPE_FLTSUB, 0xC000008C},
      {SIGILL, ILL_ILLOPC, 0xC000001D},   {SIGILL, ILL_PRVOPC, 0xC0000096},
      {SIGILL, ILL_PRVREG, 0xC0000096},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FaultSignals::ExceptionCodeOf(c.signal, c.code), c.exception) << c.signal << "/" << c.code;
  }
}

// A real access violation: a store into a page that may not be touched.
[[gnu::noinline]] void AccessViolation() {
  // PROT_NONE makes every access to the page fault.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

struct Outcome {
  int exitCode = -1;  // -1: killed by a signal or still running at the deadline
  double seconds = 0;
  std::string standardError;
};

// Runs `body` in a child with the fault handlers installed and no display (so no reporter is
// started); waits at most 10 s.
Outcome RunFaultingChild(void (*restoreDisplay)(), void (*body)()) {
  char pattern[] = "/tmp/pluvo-fault-XXXXXX";
  // The child's standard error goes to a temporary file that is read back after the child has
  // ended.
  const int errorFd = mkstemp(pattern);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(errorFd, STDERR_FILENO);
    unsetenv("DISPLAY");
    Application::InstallErrorHandlers(restoreDisplay);
    FaultSignals::InstallFaultHandlers();
    body();
    _exit(0);
  }
  Outcome outcome;
  int status = 0;
  // Polls every 10 ms instead of blocking, so a hung child can be killed after 10 s and the
  // elapsed time is measured either way.
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == child) break;
    if (outcome.seconds > 10) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      // status -1 marks a killed child, which leaves exitCode at -1.
      status = -1;
      break;
    }
    usleep(10000);
  }
  if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  close(errorFd);
  outcome.standardError = ReadFile(pattern);
  unlink(pattern);
  return outcome;
}

TEST(FaultSignalsTest, ARealFaultRestoresTheDisplayReportsItAndExitsWithOne) {
  TemporaryCache cache;
  const Outcome outcome = RunFaultingChild(RestoreDisplayForTest, AccessViolation);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.standardError;
  EXPECT_EQ(outcome.standardError.find("display restored\n"), 0u) << outcome.standardError;
  const std::vector<std::string> lines = Lines(outcome.standardError, "\n");
  // Ten pieces: the restore marker, the report's lines, and the empty remainder after the final
  // line break.
  ASSERT_EQ(lines.size(), 10u) << outcome.standardError;
  const std::string prefix = "Exception ACCESS_VIOLATION (0xC0000005) at address ";
  // The error text names the fault and its code, then the hexadecimal address and a full stop.
  EXPECT_EQ(lines[4].substr(0, prefix.size()), prefix);
  EXPECT_TRUE(IsHex(lines[4].substr(prefix.size(), lines[4].size() - prefix.size() - 1))) << lines[4];
  EXPECT_EQ(lines[4].back(), '.');
  // The walk starts at the faulting code's frame: its caller, the child's body, is there.
  EXPECT_EQ(lines[8].substr(0, 4), "ST: ");
  EXPECT_TRUE(IsTrace(lines[8].substr(4))) << lines[8];
  // The cache file holds only the report, without the restore marker.
  EXPECT_EQ(cache.LastError(), outcome.standardError.substr(std::string("display restored\n").size()));
}

TEST(FaultSignalsTest, AFaultInsideTheHandlerEndsTheProcessAtOnce) {
  TemporaryCache cache;
  // The restore function faults as well, so the handler faults inside itself and must still exit
  // with 1 within two seconds.
  const Outcome outcome = RunFaultingChild(AccessViolation, AccessViolation);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.standardError;
  EXPECT_LT(outcome.seconds, 2.0);
}

TEST(FaultSignalsTest, AHandlerThatHangsIsEndedByItsWatchdog) {
  TemporaryCache cache;
  // The restore function never returns; the handler's watchdog must end the process with 1 shortly
  // after its deadline.
  const Outcome outcome = RunFaultingChild([] { for (;;) pause(); }, AccessViolation);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.standardError;
  EXPECT_LT(outcome.seconds, FaultSignals::kHandlerDeadlineSeconds + 2.0);
}

}  // namespace
