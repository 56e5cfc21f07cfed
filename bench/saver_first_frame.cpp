// saver_first_frame — milliseconds from starting the saver to its first picture on the
// screen. Starts `pluvo-screen-saver /s` from its own folder and polls one pixel in the
// middle of the root window every millisecond until it differs from what it was before
// (the black root of the measuring server): the desktop picture the saver puts up when it
// opens the display. Prints the time, ends the saver with SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);
  const int x = DisplayWidth(display, 0) / 2, y = DisplayHeight(display, 0) / 2;
  auto pixel = [&] {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
  };
  const unsigned long before = pixel();
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string saver(self, n > 0 ? size_t(n) : 0);
  saver = saver.substr(0, saver.rfind('/') + 1) + "pluvo-screen-saver";
  char* argv[] = {saver.data(), const_cast<char*>("/s"), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, saver.c_str(), nullptr, nullptr, argv, environ) != 0) return 1;
  while (pixel() == before) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("  first frame after %.0f ms\n", ms);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
