#include "foundation/fault_signals.h"

#include <signal.h>
#include <spawn.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/errors.h"
#include "foundation/top_level.h"

extern char** environ;

namespace FaultSignals {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// What the handler needs, prepared at installation so that the handler looks nothing up.
struct Prepared {
  std::string title;
  std::string header;
  std::string program;  // this program's file, for the reporter
  bool dialogAllowed = false;
  void* alternateStack = nullptr;  // held here for the process's life; only the kernel uses it
};
Prepared* g_prepared = nullptr;
volatile sig_atomic_t g_handling = 0;

SystemExceptionRecord RecordOf(const siginfo_t* info, const void* context) {
  SystemExceptionRecord record;
  const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  record.faultAddress = reinterpret_cast<const void*>(machine->gregs[REG_RIP]);
  record.framePointer = reinterpret_cast<const void*>(machine->gregs[REG_RBP]);
#elif defined(__i386__)
  record.faultAddress = reinterpret_cast<const void*>(machine->gregs[REG_EIP]);
  record.framePointer = reinterpret_cast<const void*>(machine->gregs[REG_EBP]);
#elif defined(__aarch64__)
  record.faultAddress = reinterpret_cast<const void*>(machine->pc);
  record.framePointer = reinterpret_cast<const void*>(machine->regs[29]);
#else
  (void)machine;
  record.faultAddress = info->si_addr;  // the data address: the best there is here
#endif
  (void)info;
  return record;
}

void StartReporter(const std::string& errorText, const std::string& report) {
  const Prepared& prepared = *g_prepared;
  std::vector<std::string> arguments{prepared.program, kReporterSwitch, prepared.title, errorText, report};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t reporter;
  posix_spawn(&reporter, prepared.program.c_str(), nullptr, nullptr, argv.data(), environ);
}

void EndAtOnce(int) { _exit(1); }

void OnFault(int signal, siginfo_t* info, void* context) {
  if (g_handling) _exit(1);  // a fault while handling one
  g_handling = 1;
  struct sigaction watchdog {};
  watchdog.sa_handler = EndAtOnce;
  sigaction(SIGALRM, &watchdog, nullptr);
  alarm(kHandlerDeadlineSeconds);

  if (const auto restoreDisplay = Application::GetRestoreDisplay()) restoreDisplay();
  const StructuredException error(ExceptionCodeOf(signal, info->si_code), RecordOf(info, context));
  const std::string report = ErrorReport::BuildErrorReport(g_prepared->header, error);
  const std::string text = ErrorReport::WithUnixLineEnds(report);
  if (write(STDERR_FILENO, text.data(), text.size()) < 0) {
    // Nothing to do about it: the file below may still work.
  }
  ErrorReport::WriteLastError(report);
  if (g_prepared->dialogAllowed) StartReporter(error.what(), report);
  _exit(1);
}

}  // namespace

uint32_t ExceptionCodeOf(int signal, int siCode) {
  using namespace ExceptionCode;
  switch (signal) {
    case SIGBUS:
      return siCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGFPE:
      switch (siCode) {
        case FPE_INTDIV: return kIntDivideByZero;
        case FPE_INTOVF: return kIntOverflow;
        case FPE_FLTDIV: return kFltDivideByZero;
        case FPE_FLTOVF: return kFltOverflow;
        case FPE_FLTUND: return kFltUnderflow;
        case FPE_FLTRES: return kFltInexactResult;
        case FPE_FLTSUB: return kArrayBoundsExceeded;
        default: return kFltInvalidOperation;
      }
    case SIGILL:
      return siCode == ILL_PRVOPC || siCode == ILL_PRVREG ? kPrivInstruction : kIllegalInstruction;
    default:
      return kAccessViolation;
  }
}

void InstallFaultHandlers() {
  if (g_prepared == nullptr) {
    g_prepared = new Prepared;
    g_prepared->title = ErrorReport::ProductTitle();
    g_prepared->header = ErrorReport::ReportHeader(g_prepared->title);
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) g_prepared->program.assign(path, static_cast<size_t>(length));
    const char* display = std::getenv("DISPLAY");
    g_prepared->dialogAllowed = !g_prepared->program.empty() && display != nullptr && display[0] != 0 &&
                                std::getenv("XSCREENSAVER_WINDOW") == nullptr;
    // Its own stack, so that a fault from running out of stack can still be handled.
    stack_t stack{};
    stack.ss_size = 256 * 1024;
    stack.ss_sp = g_prepared->alternateStack = std::malloc(stack.ss_size);
    if (stack.ss_sp != nullptr) sigaltstack(&stack, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  // SA_NODEFER: a second fault in the handler enters it again and ends the process, instead of
  // the kernel killing it by the still-blocked signal.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace FaultSignals
