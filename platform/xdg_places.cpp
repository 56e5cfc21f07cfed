/*
 * Resolves desktop folders from the XDG variables, keeping a variable only when its value is
 * absolute and otherwise falling back to fixed paths. Home is the base for most fallbacks: $HOME,
 * then the password entry for the real user id, then "/". DesktopFolder reads user-dirs.dirs under
 * the configuration home line by line. SystemPrefix and FindInPath walk colon-separated lists
 * entry by entry.
 */
#include "platform/xdg_places.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace Places {
namespace {

std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// Reads one line of user-dirs.dirs: KEY="$HOME/path" or KEY="/path".
std::string UserDirectory(const std::string& key) {
  std::string configHome = AbsoluteVariable("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = Home() + "/.config";
  std::ifstream file(configHome + "/user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    const size_t start = line.find_first_not_of(" \t");
    // Matches KEY= after leading blanks; lines for other keys, comments included, are skipped. The
    // value must sit wholly inside double quotes.
    if (start == std::string::npos || line.compare(start, key.size() + 1, key + "=") != 0) continue;
    std::string_view value = std::string_view(line).substr(start + key.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string path;
    // XDG_DESKTOP_DIR="$HOME/Desktop" becomes Home() + "/Desktop"; any other value must be
    // absolute.
    if (value.substr(0, 5) == "$HOME") {
      path = Home();
      value.remove_prefix(5);
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    for (size_t i = 0; i < value.size(); ++i) {
      // A backslash is dropped and the character after it kept; a lone backslash at the end is
      // kept as it is.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;  // the file escapes quotes and backslashes
      path += value[i];
    }
    return path;
  }
  return {};
}

}  // namespace

std::string Home() {
  std::string home = AbsoluteVariable("HOME");
  if (!home.empty()) return home;
  const passwd* account = getpwuid(getuid());
  return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "/";
}

std::string DataHome() {
  std::string folder = AbsoluteVariable("XDG_DATA_HOME");
  return folder.empty() ? Home() + "/.local/share" : folder;
}

std::string SystemPrefix() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs != nullptr ? dirs : "";
  while (!list.empty()) {
    const size_t colon = list.find(':');
    std::string_view entry = list.substr(0, colon);
    while (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
    if (entry.size() > 6 && entry.front() == '/' && entry.substr(entry.size() - 6) == "/share") {
      return std::string(entry.substr(0, entry.size() - 6));
    }
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return "/usr/local";
}

std::string DesktopFolder() {
  std::string folder = UserDirectory("XDG_DESKTOP_DIR");
  return folder.empty() ? Home() + "/Desktop" : folder;
}

std::string TempFolder() {
  std::string folder = AbsoluteVariable("TMPDIR");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "/tmp" : folder;
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // With PATH unset, a fixed list is searched. Empty or relative entries are skipped rather than
  // taken as the current folder.
  std::string_view list = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') {
      const std::string candidate = std::string(entry) + "/" + name;
      // access checks execute permission for the real user id, so a folder with execute permission
      // also passes.
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return {};
    list.remove_prefix(colon + 1);
  }
}

}  // namespace Places
