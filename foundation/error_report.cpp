/*
 * Assembles the plain-text error report and saves the latest one to a cache file. BuildErrorReport
 * joins a ReportHeader with the error's text, then system, memory, load-address and trace lines,
 * each ending in "\r\n". The uname and sysinfo wrappers fall back to zeros on failure and pass
 * their values to the formatting functions ending in Of. WriteLastError writes to a temporary
 * file, then renames it over the target, converting line ends with WithUnixLineEnds.
 */
#include "foundation/error_report.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "foundation/resources.h"

namespace ErrorReport {
namespace {

constexpr uint16_t kProductNameString = 1;
constexpr size_t kOsDescriptionLimit = 255;

// Stores the load base of the first object dl_iterate_phdr visits; the nonzero return stops the
// walk there.
int FirstObjectBase(dl_phdr_info* info, size_t, void* out) {
  *static_cast<uintptr_t*>(out) = info->dlpi_addr;
  return 1;  // the first object is the program itself
}

bool WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  // write may take fewer bytes than asked, so the loop resumes after them; a result of 0 counts as
  // failure so the loop cannot spin.
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written <= 0) return false;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string ProductTitle() { return Resources::GetString(kProductNameString) + " " + kVersion; }

std::string ReportHeader(const std::string& title) {
  constexpr unsigned kDirectXVersion = 0;  // major in the high byte, minor in the low one
  return "PR: " + title + "\r\nDX: " + std::to_string(kDirectXVersion >> 8) + "." +
         std::to_string(kDirectXVersion & 0xFF);
}

std::string BuildErrorReport(const std::string& header, const VerboseError& error) {
  return header + "\r\n\r\n" + error.what() + "\r\n\r\n" + "OS: " + OsDescription() + " " +
         MemoryDescription() + "\r\n" + "MB: " + ModuleBaseText() + "\r\n" + "ST: " +
         error.GetTrace() + "\r\n";
}

std::string OsDescriptionOf(const utsname& system) {
  int major = 0, minor = 0, build = 0;
  // Numbers not parsed stay 0: a release "6.8.12" gives "6.8 (12) Linux 6.8.12", while "6.8" gives
  // a build of 0.
  std::sscanf(system.release, "%d.%d.%d", &major, &minor, &build);
  // snprintf cuts a longer description to kOsDescriptionLimit characters.
  char text[kOsDescriptionLimit + 1];
  std::snprintf(text, sizeof text, "%d.%d (%d) %s %s", major, minor, build, system.sysname,
                system.release);
  return text;
}

std::string OsDescription() {
  utsname system{};
  // An empty utsname still yields a line: zeros and empty names.
  if (uname(&system) != 0) return OsDescriptionOf(utsname{});
  return OsDescriptionOf(system);
}

std::string MemoryDescriptionOf(uint64_t availableBytes, uint64_t totalBytes) {
  // Shifting by 20 gives whole mebibytes, rounded down: 536870912 bytes become "512M".
  return std::to_string(availableBytes >> 20) + "M/" + std::to_string(totalBytes >> 20) + "M";
}

std::string MemoryDescription() {
  struct sysinfo memory {};
  if (sysinfo(&memory) != 0) return MemoryDescriptionOf(0, 0);
  // sysinfo counts memory in units of mem_unit bytes; the product is taken in 64 bits.
  return MemoryDescriptionOf(uint64_t(memory.freeram) * memory.mem_unit,
                             uint64_t(memory.totalram) * memory.mem_unit);
}

std::string ModuleBaseText() {
  uintptr_t base = 0;
  dl_iterate_phdr(FirstObjectBase, &base);
  char text[2 * sizeof(uintptr_t) + 1];
  // Zero-padded to eight hexadecimal digits; a wider address keeps all its digits, and 0 is
  // printed if no object was visited.
  std::snprintf(text, sizeof text, "%08" PRIXPTR, base);
  return text;
}

std::string LastErrorPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string folder;
  // Only an absolute XDG_CACHE_HOME is used; an empty or relative value falls back to HOME, and
  // without an absolute HOME the path is empty.
  if (cache != nullptr && cache[0] == '/') {
    folder = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    folder = std::string(home) + "/.cache";
  }
  return folder + "/pluvo/last-error.txt";
}

bool WriteLastError(const std::string& report) {
  const std::string path = LastErrorPath();
  if (path.empty()) return false;
  const std::string folder = path.substr(0, path.rfind('/'));
  // The parent of the pluvo folder is made first, then the folder; errors, such as an existing
  // directory, are ignored and open decides.
  mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  // The process id keeps two processes from sharing one temporary file.
  const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // fsync precedes the rename so the renamed file already holds its contents.
  const bool written = WriteAll(fd, WithUnixLineEnds(report)) && fsync(fd) == 0;
  close(fd);
  // On any failure the temporary file is removed and an earlier file at the path stays as it was.
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string WithUnixLineEnds(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a "\r" followed by "\n" is dropped; "a\r\nb\r" becomes "a\nb\r".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

}  // namespace ErrorReport
