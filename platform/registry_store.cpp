// registry_store.cpp — keys are folders, values are files.
#include "platform/registry_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace Registry {
namespace {

// Every key path must begin with this component, compared without case by SplitKey.
constexpr std::string_view kSoftware = "Software";

// A value counts only when it starts with '/'; null, empty or relative values give the empty
// string, which callers treat as unset.
std::string AbsoluteOrEmpty(const char* value) {
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// Keeps a name inside its folder. An embedded NUL is refused too, since c_str() would otherwise
// cut the path short there.
bool IsSafeName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Sizes are compared first, so strncasecmp reads no further than either view.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Splits `root`\"Software\A\B" into the root's folder and the folders below it; 0 or an errno.
int SplitKey(Root root, std::string_view subKey, std::string& base,
             std::vector<std::string>& components) {
  base = SoftwareFolder(root);
  if (base.empty()) return ENOENT;
  // With no backslash, npos makes substr take the whole key, so "software" alone names the root
  // folder with no components.
  const size_t firstSeparator = subKey.find('\\');
  // The registry compares names without regard to case.
  if (!EqualsIgnoringCase(subKey.substr(0, firstSeparator), kSoftware)) return EINVAL;
  if (firstSeparator == std::string_view::npos) return 0;
  // Walks the pieces between backslashes: "Software\A\B" yields A, then B. An empty piece from a
  // trailing or doubled backslash fails IsSafeName and refuses the whole key.
  for (size_t start = firstSeparator + 1;;) {
    const size_t end = subKey.find('\\', start);
    const std::string_view part = subKey.substr(start, end == std::string_view::npos ? end : end - start);
    if (!IsSafeName(part)) return EINVAL;
    components.emplace_back(part);
    if (end == std::string_view::npos) return 0;
    start = end + 1;
  }
}

std::string Join(std::string path, const std::vector<std::string>& components) {
  for (const std::string& component : components) path += "/" + component;
  return path;
}

int OpenDirectory(int at, const std::string& path) {
  return openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Reads errno before Close, whose close() may overwrite it, so callers can write return Fail(key).
int Fail(Key& key) {
  const int error = errno;
  key.Close();
  return error;
}

// Names take the form .value.pid.nanoseconds.count. The leading dot keeps them out of the value
// names, which QueryValue and SetValue refuse. The pid, the clock and the counter make a clash
// between processes or calls unlikely.
std::string TemporaryName(std::string_view valueName) {
  static unsigned counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Appended piece by piece: a literal prepended to a temporary string ("." + name) draws a
  // bogus -Wrestrict from GCC 12 (GCC bug 105329).
  std::string name = ".";
  name.append(valueName).append(".").append(std::to_string(getpid()));
  name.append(".").append(std::to_string(now.tv_nsec)).append(".").append(std::to_string(++counter));
  return name;
}

// Loops because write may store fewer bytes than asked. EINTR retries; any other failure returns
// false with errno left for the caller.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// Empty when neither variable is absolute; SplitKey reports that as ENOENT.
std::string SoftwareFolder(Root root) {
  if (root == Root::kCurrentUser) {
    std::string folder = AbsoluteOrEmpty(std::getenv("XDG_CONFIG_HOME"));
    if (!folder.empty()) return folder;
    const std::string home = AbsoluteOrEmpty(std::getenv("HOME"));
    return home.empty() ? std::string() : home + "/.config";
  }
  // The first absolute entry of the list; relative entries are not valid there.
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string_view list = dirs != nullptr ? dirs : "";
  // For "etc:/opt/xdg:/etc/xdg" the relative "etc" is skipped and /opt/xdg returned. An unset or
  // wholly relative list falls back to /etc/xdg.
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') return std::string(entry);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return "/etc/xdg";
}

Key& Key::operator=(Key&& other) noexcept {
  // Without this check, Close would shut the very descriptor about to be kept.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void Key::Close() {
  if (fd_ >= 0) close(fd_);
  // Resetting to -1 makes a second Close, and the destructor after it, do nothing.
  fd_ = -1;
}

int OpenKeyForReading(Root root, std::string_view subKey, Key& key) {
  // Closed first, so that on any error the key is left closed rather than still naming an earlier
  // folder.
  key.Close();
  std::string base;
  std::vector<std::string> components;
  if (const int error = SplitKey(root, subKey, base, components); error != 0) return error;
  key.fd_ = OpenDirectory(AT_FDCWD, Join(base, components));
  return key.fd_ < 0 ? Fail(key) : 0;
}

int CreateKey(Root root, std::string_view subKey, Key& key) {
  key.Close();
  std::string base;
  std::vector<std::string> components;
  if (const int error = SplitKey(root, subKey, base, components); error != 0) return error;
  // The root folder itself may be missing on a fresh account (~/.config).
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  key.fd_ = OpenDirectory(AT_FDCWD, base);
  if (key.fd_ < 0) return Fail(key);
  // Each level is made and opened relative to the previous descriptor. The parent is closed only
  // once the child is open, so key holds one valid descriptor until an error closes it.
  for (const std::string& component : components) {
    if (mkdirat(key.fd_, component.c_str(), 0755) != 0 && errno != EEXIST) return Fail(key);
    const int child = OpenDirectory(key.fd_, component);
    if (child < 0) return Fail(key);
    key.Close();
    key.fd_ = child;
  }
  return 0;
}

int QueryValue(const Key& key, std::string_view valueName, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Dot names are SetValue's temporary files and are never read as values.
  if (!IsSafeName(valueName) || valueName.front() == '.') return EINVAL;
  // Without blocking: a FIFO would wait for a writer, and a terminal must not become ours.
  const int fd =
      openat(key.fd_, std::string(valueName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat status {};
  int error = 0;
  if (fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = ENOENT;  // only a regular file holds a value
  } else if (static_cast<uint64_t>(status.st_size) > kMaxValueSize) {
    error = EFBIG;
  } else {
    // Read to the end rather than trusting the size: the file is replaced, never changed in
    // place, so what this descriptor sees is one whole value.
    uint8_t chunk[16384];
    for (;;) {
      const ssize_t got = read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = errno;
        break;
      }
      if (got == 0) break;
      // Stops as soon as the total would pass kMaxValueSize, even if the file grew after fstat.
      if (bytes.size() + static_cast<size_t>(got) > kMaxValueSize) {
        error = EFBIG;
        break;
      }
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
  }
  close(fd);
  // On any failure the caller gets an empty vector, never part of a value.
  if (error != 0) bytes.clear();
  return error;
}

int SetValue(const Key& key, std::string_view valueName, std::span<const uint8_t> bytes) {
  if (!IsSafeName(valueName) || valueName.front() == '.') return EINVAL;
  if (bytes.size() > kMaxValueSize) return EFBIG;
  std::string temporary;
  int fd = -1;
  // O_EXCL fails when the name exists, so up to 16 fresh names are tried. Any error other than
  // EEXIST ends the attempt at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryName(valueName);
    fd = openat(key.fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  int error = 0;
  // The data is flushed before the rename, so the value's name never points at unwritten bytes.
  // The errno of WriteAll or fsync is kept.
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && renameat(key.fd_, temporary.c_str(), key.fd_, std::string(valueName).c_str()) != 0) {
    error = errno;
  }
  // After any failure the temporary file is removed and the old value stays as it was.
  if (error != 0) {
    unlinkat(key.fd_, temporary.c_str(), 0);
    return error;
  }
  fsync(key.fd_);  // make the rename itself durable
  return 0;
}

int DeleteEmptyKey(Root root, std::string_view subKey) {
  std::string base;
  std::vector<std::string> components;
  if (const int error = SplitKey(root, subKey, base, components); error != 0) return error;
  // The root folder itself is never removed: a path of just "Software" is refused.
  if (components.empty()) return EINVAL;
  return rmdir(Join(base, components).c_str()) == 0 ? 0 : errno;
}

int DeleteKey(Root root, std::string_view subKey) {
  std::string base;
  std::vector<std::string> components;
  if (const int error = SplitKey(root, subKey, base, components); error != 0) return error;
  if (components.empty()) return EINVAL;
  const int fd = OpenDirectory(AT_FDCWD, Join(base, components));
  if (fd < 0) return errno;
  DIR* folder = fdopendir(fd);
  if (folder == nullptr) {
    close(fd);
    return errno;
  }
  // Keys first: a key with keys below it is left whole.
  std::vector<std::string> values;
  int error = 0;
  // Collects every entry but the dot entries; one that fstatat cannot read is skipped. With
  // AT_SYMLINK_NOFOLLOW, a link to a folder counts as a value and only the link is unlinked. Any
  // real folder sets ENOTEMPTY, which stops all deletion.
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if (fstatat(dirfd(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) error = ENOTEMPTY;
    values.push_back(name);
  }
  if (error == 0) {
    // Unlink results are ignored; a file left behind makes the final rmdir fail with its errno.
    for (const std::string& name : values) unlinkat(dirfd(folder), name.c_str(), 0);
  }
  closedir(folder);
  if (error != 0) return error;
  return rmdir(Join(base, components).c_str()) == 0 ? 0 : errno;
}

}  // namespace Registry
