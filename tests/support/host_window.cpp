// host_window — stands in for a screen-saver host: creates a window, prints its id
// ("0x..."), and keeps it until standard input closes or SIGTERM comes.
//
//   host_window WIDTH HEIGHT
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                            std::atoi(argv[1]), std::atoi(argv[2]), 0, 0,
                                            BlackPixel(display, screen));
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  std::signal(SIGTERM, Stop);
  pollfd input{0, POLLIN, 0};
  while (!g_stop) {
    if (poll(&input, 1, 100) > 0) {
      char c;
      if (read(0, &c, 1) <= 0) break;
    }
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
