/*
 * Replaces a file by writing a uniquely named temporary in the target's folder, giving it the
 * mode, syncing it and renaming it over the target. Because the temporary sits in the same folder,
 * the rename stays within one file system.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

int WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "." + name + ".XXXXXX";
  // mkostemp replaces the XXXXXX and creates the file exclusively with mode 0600. The contents are
  // therefore private until fchmod widens them.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  for (size_t written = 0; error == 0 && written < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried; any other error stops the loop.
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) written += size_t(n);
  }
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  // The descriptor is closed on every path. A close error counts only if no earlier step failed.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  // Runs after a failed rename too, so no temporary is left behind.
  if (error != 0) unlink(temporary.c_str());
  return error;
}

}  // namespace Platform
