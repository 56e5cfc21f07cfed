/*
 * Builds a null-terminated argument array over the caller's strings and hands it to posix_spawnp
 * with a new session and standard input reopened on /dev/null, then destroys the spawn attributes
 * and file actions whatever the result. OpenInDesktop drops that result.
 */
#include "platform/process_start.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace Platform {

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> arguments;
  // The pointers borrow argv's strings, so argv must stay unchanged until posix_spawnp returns.
  for (const std::string& word : argv) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int result = posix_spawnp(&child, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return result == 0;
}

void OpenInDesktop(const std::string& target) { StartDetached({"xdg-open", target}); }

}  // namespace Platform
