/*
 * Removes the installed package in two processes. RunUninstallProcedure, in the installed program,
 * refuses while a saver or preview runs or without write access, asks, then deletes shortcuts,
 * files, folders and entries, ignoring failures. It then starts a temporary copy of itself with
 * /kill naming the program. In that copy, RunRemovalStep waits for the first process to release
 * the kVictimRunning mutex, which it holds until it ends, before deleting the program file.
 */
#include "uninstall/uninstall_mode.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/resources.h"
#include "installer/installation.h"
#include "platform/command_line.h"
#include "platform/named_objects.h"
#include "platform/xdg_places.h"

namespace Uninstall {
namespace {

// Results are ignored; rmdir fails on a folder that still has content, which leaves it in place.
void Remove(const std::string& path) { unlink(path.c_str()); }
void RemoveFolder(const std::string& path) { rmdir(path.c_str()); }

// A plain byte copy that overwrites the target; false when anything failed.
bool CopyProgram(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  unlink(to.c_str());  // a copy still running from an earlier uninstall cannot be truncated
  // O_NOFOLLOW makes open fail on a symbolic link instead of writing through it; mode 0700 lets
  // the copy be started.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0700);
  bool ok = out >= 0;
  char buffer[65536];
  while (ok) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    // A read of 0 is the end of the file and counts as success; a negative one is a failure.
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    // Short writes continue from `done`; a write of 0 or an error stops the copy as failed.
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = write(out, buffer + done, size_t(got - done));
      ok = put > 0;
      done += put > 0 ? put : 0;
    }
  }
  // close can report write errors that were deferred, so its failure fails the copy too.
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  return ok;
}

// The mutex lives until the process ends.
void HoldVictimMutex() {
  // Static, so the mutex stays held until the process ends, which is what the copy's wait in
  // RunRemovalStep depends on.
  static std::unique_ptr<NamedObjects::Mutex> held;
  if (!held) held = std::make_unique<NamedObjects::Mutex>(kVictimRunning);
}

bool IsInstalledScreenSaver(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || path.substr(slash + 1) != Installer::kScreenSaverFileName) return false;
  Installer::Scope scope;
  return Installer::FindScopeOfInstalledFile(path, scope);
}

}  // namespace

std::string BuildRemovalCommand(const std::string& copyPath, const std::string& programPath) {
  return Platform::QuoteCommandArgument(copyPath) + " /no-tests /kill " +
         Platform::QuoteCommandArgument(programPath);
}

void RunUninstallProcedure(const std::string& programPath, IUserInterface& ui) {
  if (NamedObjects::MutexExists(kSaverRunning) || NamedObjects::MutexExists(kPreviewRunning)) {
    ui.ShowError(Resources::GetString(kAnotherCopyString));
    return;
  }
  Installer::Scope scope;
  if (Installer::FindScopeOfInstalledFile(programPath, scope)) Installer::SetScope(scope);
  if (!Installer::HasMachineWriteAccess()) {
    ui.ShowError(Resources::GetString(kNoAccessString));
    return;
  }
  // Declining leaves everything installed.
  if (!ui.Confirm()) return;

  using namespace Installer;
  Remove(GetDesktopShortcutPath());
  // The shortcuts go before their folder so that the RemoveFolder call can succeed.
  for (const uint16_t name : {kWebSiteName, kHistoryName, kReadMeName, kLicenseName, kOpenSaverName, kUninstallName}) {
    Remove(GetStartMenuShortcutPath(name));
  }
  RemoveFolder(GetStartMenuFolder());
  for (const std::string& file : {GetInternetShortcutPath(), GetHistoryPath(), GetReadMePath(),
                                  GetLicensePath(), GetIconPath(), GetUninstallerPath()}) {
    Remove(file);
  }
  RemoveFolder(GetProgramFolder());
  Remove(GetScreenSaverEntryPath());

  // Taken before the copy starts, so the copy always finds the mutex and waits for this process to
  // end.
  HoldVictimMutex();
  const std::string copy = Places::TempFolder() + "/" + kTemporaryCopyName;
  // Neither the copy nor the start is checked: the entry goes even when the file must stay.
  CopyProgram(programPath, copy);
  Platform::StartProcess(BuildRemovalCommand(copy, programPath));

  Registry::DeleteKey(GetRegistryRoot(), GetUninstallKey());
  Registry::DeleteEmptyKey(GetRegistryRoot(), "Software\\Veltrane\\Uninstall");
}

void RunRemovalStep(const std::string& victim, IUserInterface& ui) {
  // The wait is bounded by kVictimWaitMs; after a timeout the removal goes ahead anyway.
  if (NamedObjects::MutexExists(kVictimRunning)) NamedObjects::WaitForMutexRelease(kVictimRunning, kVictimWaitMs);
  if (IsInstalledScreenSaver(victim)) Remove(victim);
  // The message and the event follow whether or not the file was deleted.
  ui.ShowMessage(Resources::GetString(kUninstalledString));
  NamedObjects::SignalEvent(kUninstalled);
}

}  // namespace Uninstall
