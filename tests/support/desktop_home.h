// desktop_home.h — a whole desktop account in a temporary folder, for installing into.
//
//   DesktopHome home;     // HOME, XDG_* and TMPDIR point into a new folder
//   home.Path("x")        a path below it
//   home.Opened(n)        what the stand-in xdg-open was asked to open, in order, once n
//                         requests have come (or after 10 s)
//
// The machine's places live in it too: $XDG_CONFIG_DIRS is <home>/etc/xdg and $XDG_DATA_DIRS
// <home>/usr/local/share, so the machine prefix is <home>/usr/local. PATH starts with a folder
// holding an xdg-open that only records its argument, so nothing opens a window. The previous
// environment comes back on destruction and the folder is removed.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

class DesktopHome {
 public:
  // `nameSuffix`: a folder of that name inside the temporary one holds everything (a name with
  // blanks puts blanks into every installed path).
  explicit DesktopHome(const std::string& nameSuffix = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("pluvo-home-XXXXXX")).string();
    base_ = mkdtemp(pattern.data());
    root_ = nameSuffix.empty() ? base_ : base_ / nameSuffix;
    std::filesystem::create_directories(root_);
    for (const char* folder : {"home", "home/.config", "etc/xdg", "usr/local/share", "run", "tmp", "fakebin"}) {
      std::filesystem::create_directories(root_ / folder);
    }
    chmod(Path("run").c_str(), 0700);
    const std::string opener = Path("fakebin/xdg-open");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << Path("opened.log") << "'\n";
    chmod(opener.c_str(), 0755);
    Set("HOME", Path("home"));
    Set("XDG_CONFIG_HOME", Path("home/.config"));
    Set("XDG_DATA_HOME", Path("home/.local/share"));
    Set("XDG_CONFIG_DIRS", Path("etc/xdg"));
    Set("XDG_DATA_DIRS", Path("usr/local/share") + ":/usr/share");
    Set("XDG_RUNTIME_DIR", Path("run"));
    Set("TMPDIR", Path("tmp"));
    const char* path = std::getenv("PATH");
    Set("PATH", Path("fakebin") + ":" + (path ? path : "/usr/bin:/bin"));
  }

  ~DesktopHome() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }

  DesktopHome(const DesktopHome&) = delete;
  DesktopHome& operator=(const DesktopHome&) = delete;

  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? root_.string() : (root_ / relative).string();
  }

  // The opener runs detached: waits up to 10 s for `expected` entries to arrive.
  std::vector<std::string> Opened(size_t expected = 0) const {
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      lines.clear();
      std::ifstream log(Path("opened.log"));
      for (std::string line; std::getline(log, line);) lines.push_back(line);
      if (lines.size() >= expected) break;
      usleep(10000);
    }
    return lines;
  }

  void Set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::filesystem::path base_;
  std::filesystem::path root_;  // base_, or a folder below it whose name the test chose
  std::map<std::string, std::optional<std::string>> saved_;
};

// The whole content of a file, or nothing when it cannot be read.
inline std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every file below `folder` (relative paths, sorted), folders that hold nothing included.
inline std::vector<std::string> ListTree(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    const bool emptyFolder = it->is_directory() && std::filesystem::is_empty(it->path());
    if (!it->is_directory() || emptyFolder) {
      paths.push_back(std::filesystem::relative(it->path(), folder).string() + (emptyFolder ? "/" : ""));
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}
