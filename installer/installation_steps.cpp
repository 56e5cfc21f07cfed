/*
 * Runs the installation as one fixed sequence of calls into installation.cpp and calls stepDone
 * after each of the fourteen steps. The progress bar's range is kInstallationStepCount, so adding
 * or removing a step means changing both. An exception from any step ends the run at that point.
 */
#include "installer/installation_steps.h"

#include <unistd.h>

#include "foundation/configuration.h"
#include "installer/installation.h"

namespace Installer {

void WriteFirstConfiguration() {
  // A configuration in either scope means nothing is written.
  if (Configuration::ConfigurationExists(true) || Configuration::ConfigurationExists(false)) return;
  // A user cannot write the machine's configuration; a user installation needs only its own.
  if (GetScope() == Scope::Machine) Configuration::SaveConfiguration(false);
  Configuration::SaveConfiguration(true);
}

void RunInstallationSteps(const InstallOptions& options, const std::function<void()>& stepDone) {
  // Any failure to delete, such as the file being absent, is ignored.
  unlink(GetOldScreenSaverPath().c_str());
  stepDone();

  try {
    CreateSystemDirectory();
    WriteResourceFile(kScreenSaverResource, GetScreenSaverPath());
  } catch (const BasicError& error) {
    // Only a BasicError from these two calls is rebuilt with the extra note after the original
    // message.
    throw BasicError(std::string(error.what()) + "\n\n" + GetString(kAnotherCopyRunning));
  }
  stepDone();

  // Throws Error when the uninstall key cannot be created.
  RegisterUninstaller();
  stepDone();
  WriteFirstConfiguration();
  stepDone();
  CreateProgramFolder();
  stepDone();
  WriteResourceFile(kLicenseResource, GetLicensePath());
  stepDone();
  WriteResourceFile(kReadMeResource, GetReadMePath());
  stepDone();
  WriteResourceFile(kHistoryResource, GetHistoryPath());
  stepDone();
  WriteResourceFile(kUninstallerResource, GetUninstallerPath());
  stepDone();
  WriteInternetShortcut(GetInternetShortcutPath(), kWebSiteAddress);
  stepDone();
  WriteResourceFile(kIconResource, GetIconPath());
  stepDone();
  if (options.createProgramIcons) CreateProgramIcons();
  stepDone();
  if (options.createDesktopShortcut) CreateDesktopShortcut();
  stepDone();
  if (options.setAsDefault) SetDefaultScreenSaver();
  stepDone();
}

}  // namespace Installer
