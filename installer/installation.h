// installation.h — where every installed piece of the package lives, and how it hooks into
// the desktop. Shared by the setup wizard (which creates it all) and the screen saver's
// uninstall mode (which removes it).
//
// Scope: the machine when the program runs as root, else the user (SetScope overrides it).
//
//   place                       user scope                      machine scope
//   prefix                      ~/.local                        parent of the system "share"
//                                                               folder ($XDG_DATA_DIRS; /usr/local)
//   screen saver program file   <prefix>/bin/pluvo-screen-saver
//   older installation's file   <prefix>/bin/pluvo.scr
//   program folder              <prefix>/share/Pluvo Screen Saver, holding License.txt, ReadMe.txt,
//                               History.txt, Uninstall, Veltrane.url, Screen Saver Icon.png
//   menu folder                 $XDG_DATA_HOME/applications/Pluvo Screen Saver/<name>.desktop
//   desktop shortcut            <desktop folder>/Pluvo Screen Saver.desktop
//   screen-saver entry          <prefix>/share/applications/screensavers/pluvo-screen-saver.desktop
//   uninstall key               Software\Veltrane\Uninstall\Pluvo Screen Saver in the scope's
//                               registry root ("UninstallString", "DisplayName")
//
// The texts are the program's string resources from a base the program sets at start
// (SetStringBase: 1100 in the installer, 1200 in the screen saver); string k is base + k.
// Failures that the installer reports raise BasicError with strings 1 to 4, or
// Installer::Error (string 19); the shortcuts, the internet shortcut, the uninstall values and
// the screen-saver setting report nothing, as their callers expect.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/errors.h"
#include "installer/desktop_entry_xdg.h"
#include "platform/registry_store.h"

namespace Installer {

// The maker's web site (the internet shortcut) and support address (the installer's welcome page).
inline constexpr char kWebSiteAddress[] = "https://www.pluvoscreensaver.com/";
inline constexpr char kSupportEmail[] = "support@pluvoscreensaver.com";
inline constexpr char kScreenSaverFileName[] = "pluvo-screen-saver";

// String offsets from the base.
enum StringOffset : uint16_t {
  kProductName = 0,
  kCannotCreateFile = 1,
  kCannotWriteFile = 2,
  kCannotCreateProgramFolder = 3,
  kCannotCreateProgramIcons = 4,
  kUninstallDescription = 5,
  kUninstallName = 6,
  kWebSiteDescription = 7,
  kWebSiteName = 8,
  kReadMeDescription = 9,
  kReadMeName = 10,
  kLicenseDescription = 11,
  kLicenseName = 12,
  kOpenSaverName = 15,
  kDesktopDescription = 16,
  kHistoryName = 17,
  kHistoryDescription = 18,
  kRegistryError = 19,
  kAnotherCopyRunning = 20,
};

class Error : public BasicError {
 public:
  Error();  // string 19
};

enum class Scope { User, Machine };

void SetStringBase(uint16_t base);
std::string GetString(uint16_t offset);

Scope GetScope();
void SetScope(Scope scope);
Registry::Root GetRegistryRoot();

// Path builders: each call computes the path anew from the environment.
std::string GetPrefix();
std::string GetSystemDirectory();  // <prefix>/bin
std::string GetScreenSaverPath();
std::string GetOldScreenSaverPath();
std::string GetProgramFolder();
std::string GetLicensePath();
std::string GetReadMePath();
std::string GetHistoryPath();
std::string GetUninstallerPath();
std::string GetInternetShortcutPath();
std::string GetIconPath();
std::string GetStartMenuFolder();  // creates $XDG_DATA_HOME/applications when missing
std::string GetStartMenuShortcutPath(uint16_t nameOffset);
std::string GetDesktopShortcutPath();
std::string GetScreenSaverEntryPath();
const std::string& GetUninstallKey();

// The scope whose screen saver program file is `path` (the same file, however named), if any.
bool FindScopeOfInstalledFile(const std::string& path, Scope& scope);

// Whether the scope's registry root can be written (created where it is missing).
bool HasMachineWriteAccess();

// Creates <prefix>/bin when it is missing (the folder the program file goes to).
void CreateSystemDirectory();
void WriteResourceFile(uint16_t id, const std::string& path);
void RegisterUninstaller();
void CreateProgramFolder();
void WriteInternetShortcut(const std::string& path, const std::string& address);
// 0, or the errno of the failure.
int CreateShellLink(const std::string& description, const std::string& linkPath,
                    const std::string& target, const std::string& iconFile,
                    const std::string& arguments, const std::string& workingDirectory);
void CreateProgramIcons();
void CreateDesktopShortcut();
void SetDefaultScreenSaver();
// The entry xfce4-screensaver and mate-screensaver list the saver by (the package ships it too).
DesktopEntry ScreenSaverEntry(const std::string& saver, const std::string& icon);

}  // namespace Installer
