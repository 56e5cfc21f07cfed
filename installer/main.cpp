// main.cpp — pluvo, the installer: the process-wide error handlers, then the wizard inside the
// top-level handling, as in every program of the package.
//
// The wizard reports what goes wrong while installing itself (its failure page); anything else
// (no display, no memory, a fault) ends here: on standard error (reports also in
// $XDG_CACHE_HOME/pluvo/last-error.txt), and in a box where a display allows one.
#include <QApplication>
#include <string>

#include "foundation/display_probe_x11.h"
#include "foundation/error_dialog_qt.h"
#include "foundation/errors.h"
#include "foundation/fault_signals.h"
#include "foundation/top_level.h"
#include "installer/setup_wizard_qt.h"

namespace {

class NoDisplayError : public BasicError, public PlatformMessage {
 public:
  explicit NoDisplayError(std::string reason)
      : BasicError("The installation needs a graphical display"), PlatformMessage(std::move(reason)) {}
};

// Qt ends the process when it cannot reach its display; say so instead.
void RequireDisplay() {
  if (!CanShowWindows()) throw NoDisplayError(NoDisplayReason());
}

}  // namespace

int main(int argc, char** argv) {
  if (RunErrorReporterIfAsked(argc, argv)) return 0;
  Application::InstallErrorHandlers(nullptr);
  FaultSignals::InstallFaultHandlers();
  UseErrorDialogs();
  Application::RunTopLevel([&] {
    RequireDisplay();
    QApplication application(argc, argv);
    Installer::InstallerMain();
  });
  return 0;
}
