/*
 * Runs host_window as a child with the given environment and size, reads the window id from its
 * first output line and keeps the write end of its standard input. Destroy closes that end, so the
 * child sees end of input, removes its window and exits, and the destructor then reaps it.
 */
#include "tests/support/host_window_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/xvfb_fixture.h"

namespace EndToEnd {

HostWindowProcess::HostWindowProcess(const std::vector<std::string>& environment, int width, int height) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;  // no other child may hold them
  const std::string program = BinaryPath("host_window");
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::vector<std::string> env = environment;
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execle(program.c_str(), program.c_str(), w.c_str(), h.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  // Reading stops at a newline, at end of output or after 30 silent seconds, which leaves id_
  // empty if nothing came.
  pollfd entry{out[0], POLLIN, 0};
  char c;
  while (poll(&entry, 1, 30000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') id_ += c;
  close(out[0]);
}

HostWindowProcess::~HostWindowProcess() {
  Destroy();
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

void HostWindowProcess::Destroy() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

}  // namespace EndToEnd
