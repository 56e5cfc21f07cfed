// installation_steps.h — the fourteen steps that install the package from the installer's own
// resources, in order:
//    1 delete the older installation's pluvo.scr      8 History.txt (RCDATA 103)
//    2 the screen saver (RCDATA 109)                  9 Uninstall (RCDATA 112)
//    3 the uninstall entry                           10 Veltrane.url
//    4 the first configuration, when there is none   11 the icon (RCDATA 113)
//    5 the program folder                            12 menu entries, when chosen
//    6 License.txt (RCDATA 107)                      13 desktop shortcut, when chosen
//    7 ReadMe.txt (RCDATA 111)                       14 the default screen saver, when chosen
// `stepDone` runs after each. A failure raises the module's error and ends the run; what the
// finished steps made stays. When the saver's file cannot be written, string 20 of the
// module follows the file's message after an empty line: a running saver holds the file.
#pragma once

#include <cstdint>
#include <functional>

namespace Installer {

struct InstallOptions {
  bool createProgramIcons = true;
  bool createDesktopShortcut = true;
  bool setAsDefault = true;
};

inline constexpr int kInstallationStepCount = 14;

enum ResourceId : uint16_t {
  kHistoryResource = 103,
  kLicenseResource = 107,
  kScreenSaverResource = 109,
  kReadMeResource = 111,
  kUninstallerResource = 112,
  kIconResource = 113,
};

void RunInstallationSteps(const InstallOptions& options, const std::function<void()>& stepDone);

// Step 4: default options, written when no scope holds a configuration yet — to the machine
// scope (when installing for the machine) and to the user scope.
void WriteFirstConfiguration();

}  // namespace Installer
