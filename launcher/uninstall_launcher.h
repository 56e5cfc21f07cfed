// uninstall_launcher.h — the Uninstall program: starts the registered uninstall command.
//
// ReadUninstallCommand reads "UninstallString" of Software\Veltrane\Uninstall\Pluvo Screen Saver,
// in the user's registry root first, then the machine's: the text up to its terminating zero,
// cut to 4095 bytes as the 4096-byte buffer it was made for. Nothing when neither holds it.
// RunLauncher starts that command detached and without a shell (split by the command-text
// rules, so the quoted program path may hold blanks) and returns 0 at once; with nothing
// registered it starts nothing and returns 0 silently.
#pragma once

#include <optional>
#include <string>

namespace Launcher {

inline constexpr char kUninstallKey[] = "Software\\Veltrane\\Uninstall\\Pluvo Screen Saver";
inline constexpr size_t kCommandBufferSize = 4096;

std::optional<std::string> ReadUninstallCommand();
int RunLauncher();

}  // namespace Launcher
