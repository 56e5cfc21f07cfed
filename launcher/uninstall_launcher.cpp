/*
 * Reads the registered uninstall command and starts it. The user's registry root is checked first,
 * then the machine's. The launcher returns 0 whether or not a command was found.
 */
#include "launcher/uninstall_launcher.h"

#include <cstdint>
#include <vector>

#include "platform/command_line.h"
#include "platform/process_start.h"
#include "platform/registry_store.h"

namespace Launcher {

std::optional<std::string> ReadUninstallCommand() {
  for (const Registry::Root root : {Registry::Root::kCurrentUser, Registry::Root::kLocalMachine}) {
    Registry::Key key;
    std::vector<uint8_t> bytes;
    if (Registry::OpenKeyForReading(root, kUninstallKey, key) != 0 ||
        Registry::QueryValue(key, "UninstallString", bytes) != 0) {
      continue;
    }
    std::string command(bytes.begin(), bytes.end());
    // The stored bytes may include the terminating zero and anything after it. When there is no
    // zero, find returns npos and substr keeps the whole text.
    command = command.substr(0, command.find('\0'));
    if (command.size() > kCommandBufferSize - 1) command.resize(kCommandBufferSize - 1);
    return command;
  }
  return std::nullopt;
}

int RunLauncher() {
  if (const std::optional<std::string> command = ReadUninstallCommand()) {
    Platform::StartDetached(Platform::SplitCommandText(*command));
  }
  return 0;
}

}  // namespace Launcher
