// named_objects.h — named mutexes and events shared between processes.
//
// A named mutex is a lock file "<name>.lock" held with flock: it exists exactly while the
// process that created it lives (the kernel drops the lock when the process ends), and
// "exists" means the lock cannot be taken. A named event is a FIFO "<name>": signalling it
// writes one byte without blocking, and only when somebody has it open for reading.
//
// The files live in $XDG_RUNTIME_DIR, or, without it, in a private folder /tmp/pluvo-<uid>
// (mode 0700, owned by this user; anything else there is refused). Every descriptor is opened
// close-on-exec, so a child never inherits a lock. Names are single path components.
#pragma once

#include <cstdint>
#include <string>

namespace NamedObjects {

// The folder that holds the objects (created on first use). Raises std::runtime_error when
// it cannot be made private to this user.
std::string Directory();

// A created mutex. It stays in existence while this object (or the process) lives; the
// programs keep theirs until the process ends.
class Mutex {
 public:
  Mutex() = default;
  explicit Mutex(const std::string& name);  // creates it; owned() says whether it was ours
  ~Mutex();
  Mutex(Mutex&& other) noexcept;
  Mutex& operator=(Mutex&& other) noexcept;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // False when another process (or another handle) already held it.
  bool owned() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool MutexExists(const std::string& name);

// Waits until no one holds the mutex; true when it is free, false after timeoutMs.
bool WaitForMutexRelease(const std::string& name, uint32_t timeoutMs);

// A created event: the FIFO, held open for reading (and for writing, so that it never reads as
// hung up once a signaller has gone). Removed from the folder on destruction.
class Event {
 public:
  explicit Event(const std::string& name);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // Waits up to timeoutMs for a signal and consumes it; true when one came.
  bool Wait(uint32_t timeoutMs);

 private:
  std::string path_;
  int fd_ = -1;
};

// Signals the event when it exists; false when nobody created it.
bool SignalEvent(const std::string& name);

}  // namespace NamedObjects
