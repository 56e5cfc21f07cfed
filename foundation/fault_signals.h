// fault_signals.h — processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) turned into reports.
//
// Provides:
//   ExceptionCodeOf(signal, siCode)   the exception code a fault stands for:
//       SIGSEGV                      ACCESS_VIOLATION       0xC0000005
//       SIGBUS  misaligned (ADRALN)  DATATYPE_MISALIGNMENT  0x80000002
//       SIGBUS  otherwise            IN_PAGE_ERROR          0xC0000006
//       SIGFPE  INTDIV / INTOVF      INT_DIVIDE_BY_ZERO / INT_OVERFLOW
//       SIGFPE  FLTDIV FLTOVF FLTUND FLTRES FLTINV FLTSUB
//                                    FLT_DIVIDE_BY_ZERO, FLT_OVERFLOW, FLT_UNDERFLOW,
//                                    FLT_INEXACT_RESULT, FLT_INVALID_OPERATION,
//                                    ARRAY_BOUNDS_EXCEEDED
//       SIGILL  PRVOPC / PRVREG      PRIV_INSTRUCTION       0xC0000096
//       SIGILL  otherwise            ILLEGAL_INSTRUCTION    0xC000001D
//   InstallFaultHandlers()           handlers for the four signals, on a stack of their own
//
// What the handler does, in order:
//   1. gives the screen back (the restoreDisplay of InstallErrorHandlers, top_level.h);
//   2. builds the report of a StructuredException at the faulting instruction, its trace
//      starting at the faulting code's frame;
//   3. writes it to standard error and to $XDG_CACHE_HOME/pluvo/last-error.txt;
//   4. where a dialog is safe (an X display, not under a screen-saver host's
//      XSCREENSAVER_WINDOW) starts the program again as a reporter that shows it
//      (kReporterSwitch, error_dialog_qt.h): the faulting process itself may be too broken to
//      draw a dialog;
//   5. ends the process with exit code 1.
// A fault inside the handler ends the process at once with exit code 1, and a handler that
// hangs is ended by a watchdog after kHandlerDeadlineSeconds. Either way the X server takes
// the program's windows away with its connection, so the screen is never left covered.
//
// Call InstallErrorHandlers first; the title and file path are read at installation.
#pragma once

#include <cstdint>

namespace FaultSignals {

inline constexpr char kReporterSwitch[] = "--show-error-report";
inline constexpr unsigned kHandlerDeadlineSeconds = 3;

uint32_t ExceptionCodeOf(int signal, int siCode);
void InstallFaultHandlers();

}  // namespace FaultSignals
