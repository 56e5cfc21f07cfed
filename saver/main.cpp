// main.cpp — the screen saver's entry: process-wide start-up, then one run mode.
//
// Start-up order: the error handlers (terminate, out of memory, processor faults; the error
// dialogs where a display allows them), the random source seeded with the time, the command
// line recorded (rebuilt from argv); then the saver object is built, run and destroyed inside
// the top-level handling, so the desktop is back before any error is shown. The exit code is 0
// in every handled case; an abnormal end exits with 1.
//
// `pluvo-screen-saver --show-error-report ...` is the reporter the fault handler starts to show
// its report: a fresh process, since the faulting one may be too damaged to draw.
#include "foundation/error_dialog_qt.h"
#include "foundation/fault_signals.h"
#include "foundation/top_level.h"
#include "installer/installation.h"
#include "platform/command_line.h"
#include "platform/random.h"
#include "saver/abnormal_termination_queue.h"
#include "saver/display_sdl.h"
#include "saver/pluvo_screen_saver.h"

int main(int argc, char** argv) {
  // The resources module records itself when the program is linked with it.
  if (RunErrorReporterIfAsked(argc, argv)) return 0;
  Application::InstallErrorHandlers(&AbnormalTerminationQueue::RunAll);
  FaultSignals::InstallFaultHandlers();
  UseErrorDialogs();
  DX5::RequireRealDisplay();
  Random::SeedFromTime();
  Application::SetCommandLine(Application::BuildCommandLine(argc, argv));
  Installer::SetStringBase(1200);
  Application::RunTopLevel([] {
    PluvoScreenSaver saver;
    saver.Run();
  });
  DX5::ReleasePlatform();
  return 0;
}
