#include "platform/named_objects.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/tick_clock.h"

namespace NamedObjects {
namespace {

std::string PathOf(const std::string& name, const char* suffix) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    throw std::invalid_argument("invalid name for a named object: \"" + name + "\"");
  }
  return Directory() + "/" + name + suffix;
}

bool IsPrivateFolder(const char* path) {
  struct stat info {};
  return lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

std::string Directory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    struct stat info {};
    if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return runtime;
  }
  const std::string fallback = "/tmp/pluvo-" + std::to_string(getuid());
  if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create the folder " + fallback);
  }
  if (!IsPrivateFolder(fallback.c_str())) {
    throw std::runtime_error("the folder " + fallback + " is not private to this user");
  }
  return fallback;
}

Mutex::Mutex(const std::string& name) {
  const std::string path = PathOf(name, ".lock");
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // A test for existence holds a shared lock for an instant; try a few times past it.
  for (int attempt = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; ++attempt) {
    if (errno != EWOULDBLOCK || attempt == 4) {
      close(fd);
      return;
    }
    usleep(2000);
  }
  fd_ = fd;
}

Mutex::~Mutex() {
  if (fd_ >= 0) close(fd_);
}

Mutex::Mutex(Mutex&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Mutex& Mutex::operator=(Mutex&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool MutexExists(const std::string& name) {
  const std::string path = PathOf(name, ".lock");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // also drops the shared lock if we got it
  return held;
}

bool WaitForMutexRelease(const std::string& name, uint32_t timeoutMs) {
  const uint32_t start = GetTickCount();
  while (MutexExists(name)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    usleep(20000);
  }
  return true;
}

Event::Event(const std::string& name) : path_(PathOf(name, "")) {
  if (mkfifo(path_.c_str(), 0600) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create the event " + path_);
  }
  // Read-write: the event keeps a writer of its own, so after a signaller closes its end poll
  // does not report a hang-up forever, and a wait really waits. Being a reader too, it is what
  // lets SignalEvent's open succeed while the event exists.
  fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open the event " + path_);
}

Event::~Event() {
  close(fd_);
  unlink(path_.c_str());
}

bool Event::Wait(uint32_t timeoutMs) {
  pollfd entry{fd_, POLLIN, 0};
  if (poll(&entry, 1, static_cast<int>(timeoutMs)) <= 0 || !(entry.revents & POLLIN)) return false;
  char byte;
  return read(fd_, &byte, 1) == 1;
}

bool SignalEvent(const std::string& name) {
  const std::string path = PathOf(name, "");
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // missing, or no reader (ENXIO): nobody waits for it
  const char byte = 1;
  const bool written = write(fd, &byte, 1) == 1;
  close(fd);
  return written;
}

}  // namespace NamedObjects
