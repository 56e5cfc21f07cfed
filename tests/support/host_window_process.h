// host_window_process.h — a screen-saver host stand-in run as its own process.
//
//   HostWindowProcess host(environment, 640, 480);   // runs host_window, reads its id
//   host.id();                                        // "0x..." (empty if it never said)
//   host.Destroy();                                   // the window goes, the process ends
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace EndToEnd {

class HostWindowProcess {
 public:
  HostWindowProcess(const std::vector<std::string>& environment, int width, int height);
  ~HostWindowProcess();
  HostWindowProcess(const HostWindowProcess&) = delete;
  HostWindowProcess& operator=(const HostWindowProcess&) = delete;
  void Destroy();
  const std::string& id() const { return id_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string id_;
};

}  // namespace EndToEnd
