// uninstall_mode.h — the package removes itself, in two processes.
//
// RunUninstallProcedure (the saver's /uninstall) refuses while a full-screen saver or a preview
// runs (string 25) or without write access to the registry root of the installation's scope
// (string 7); asks (dialog 106); then removes, ignoring what is already gone:
//   1. the desktop shortcut
//   2. the menu entries (web site, history, read-me, licence, open, uninstall), then the menu
//      folder if nothing else is in it
//   3. the program folder's files (Veltrane.url, History.txt, ReadMe.txt, License.txt, the icon,
//      Uninstall), then the folder if nothing else is in it, and the screen-saver host entry
//   4. holds the mutex PSS_UNINSTALLER_VICTIM_RUNNING until the process ends, copies the running
//      program to $TMPDIR/pss_uninst.tmp and starts the copy with
//      "<copy>" /no-tests /kill "<program>" (no shell)
//   5. the uninstall key
// The configuration and the XScreenSaver setting stay.
//
// RunRemovalStep (the copy's /kill) waits at most 10 s for that mutex to be released, deletes the
// victim only when it is the user's or the machine's installed pluvo-screen-saver (a command
// line must not delete any file it names), shows string 3 and signals the event PSS_UNINSTALLED.
//
// The scope is the one whose installed program file is `programPath`, else the process's own.
// Talking to the person goes through IUserInterface, so this file needs no toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace Uninstall {

inline constexpr char kSaverRunning[] = "PLUVO_SCREEN_SAVER_RUNNING";
inline constexpr char kPreviewRunning[] = "PLUVO_SCREEN_SAVER_PREVIEW_RUNNING";
inline constexpr char kVictimRunning[] = "PSS_UNINSTALLER_VICTIM_RUNNING";
inline constexpr char kUninstalled[] = "PSS_UNINSTALLED";
inline constexpr char kTemporaryCopyName[] = "pss_uninst.tmp";
inline constexpr uint32_t kVictimWaitMs = 10000;

// Screen saver strings.
inline constexpr uint16_t kCaptionString = 1;
inline constexpr uint16_t kUninstalledString = 3;
inline constexpr uint16_t kNoAccessString = 7;
inline constexpr uint16_t kAnotherCopyString = 25;

class IUserInterface {
 public:
  virtual ~IUserInterface() = default;
  virtual void ShowError(const std::string& text) = 0;    // an error box, caption string 1
  virtual bool Confirm() = 0;                             // dialog 106; true for "Yes"
  virtual void ShowMessage(const std::string& text) = 0;  // an OK box, caption string 1
};

void RunUninstallProcedure(const std::string& programPath, IUserInterface& ui);
void RunRemovalStep(const std::string& victim, IUserInterface& ui);

// "<copy>" /no-tests /kill "<program>", each path quoted for Platform::SplitCommandText.
std::string BuildRemovalCommand(const std::string& copyPath, const std::string& programPath);

}  // namespace Uninstall
