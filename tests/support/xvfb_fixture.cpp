/*
 * Gives end-to-end tests a real X server: starts Xvfb and learns its display number, makes a
 * throwaway home and a child's environment, and runs children with standard error caught in a
 * temporary file. It also drives Xlib, xdotool and ImageMagick's import to set the root picture,
 * find and answer windows and take screenshots as Image values. Waits poll through WaitFor, and
 * objects that start processes or make directories end or remove them in their destructors.
 */
#include "tests/support/xvfb_fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace EndToEnd {
namespace {

// The pointers lead into `strings`, which must outlive them unchanged; the final null ends the
// list as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// argv[0] must be a full path, since execve does not search PATH. The child reads and writes
// /dev/null, sends standard error to errorFd when one is given, and exits 127 if exec fails.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> environment, int errorFd) {
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(environment);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (errorFd >= 0) dup2(errorFd, 2);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  return pid;
}

std::string Slurp(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

Image MakeImage(int width, int height, const TestPictures::Painter& paint) {
  // Pixel (x, y) starts at byte (y * width + x) * 3; for example, (2, 1) in a 4-wide image starts
  // at 18.
  Image image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TestPictures::Rgb c = paint(x, y);
      uint8_t* p = &image.rgb[(size_t(y) * width + x) * 3];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  return image;
}

// -displayfd makes Xvfb pick a free display and write its number and a newline to the pipe.
// -noreset stops it resetting when its last client leaves, which would drop the retained root
// picture.
XvfbServer::XvfbServer(int width, int height) : width_(width), height_(height) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
           "0", screen.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Closing the write end here lets a child that dies early give end of file at once, instead of a
  // 30-second wait.
  close(fds[1]);
  std::string number;
  pollfd entry{fds[0], POLLIN, 0};
  char c;
  while (poll(&entry, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

TemporaryHome::TemporaryHome() {
  char pattern[] = "/tmp/pluvo-home-XXXXXX";
  path_ = mkdtemp(pattern);
  // mkdir makes one level at a time, so .local comes before .local/share; etc-xdg, named in
  // Environment, is not created here.
  for (const char* folder : {"/.config", "/.cache", "/.local", "/.local/share", "/run"}) {
    mkdir((path_ + folder).c_str(), 0700);
  }
}

TemporaryHome::~TemporaryHome() { std::system(("rm -rf '" + path_ + "'").c_str()); }

std::vector<std::string> TemporaryHome::Environment(const XvfbServer& server) const {
  std::vector<std::string> env = {
      "HOME=" + path_,
      "XDG_CONFIG_HOME=" + path_ + "/.config",
      "XDG_CONFIG_DIRS=" + path_ + "/etc-xdg",
      "XDG_CACHE_HOME=" + path_ + "/.cache",
      "XDG_DATA_HOME=" + path_ + "/.local/share",
      "XDG_RUNTIME_DIR=" + path_ + "/run",
      "DISPLAY=" + server.display(),
      "PATH=/usr/bin:/bin",
      "ALSOFT_DRIVERS=null",
      // D-Bus keeps a buffer for the life of the process (SDL uses it); not a leak of ours.
      "ASAN_OPTIONS=detect_leaks=0",
  };
  return env;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
  // A file rather than a pipe means a talkative child never blocks on a full buffer, and its
  // output can be read at any time. The parent's descriptor is closed once the child has its own
  // copy.
  char pattern[] = "/tmp/pluvo-stderr-XXXXXX";
  const int fd = mkstemp(pattern);
  errorFile_ = pattern;
  pid_ = Spawn(argv, environment, fd);
  close(fd);
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait(10000);
  }
  unlink(errorFile_.c_str());
}

// A pid can be reaped only once, so the first status seen is kept and later calls answer from
// exited_.
bool ChildProcess::Running() {
  if (exited_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    status_ = status;
    return false;
  }
  return true;
}

int ChildProcess::Wait(int timeoutMs) {
  WaitFor([&] { return !Running(); }, timeoutMs, 20);
  if (!exited_) return -1;
  // For example, exit(3) gives 3, while death by SIGKILL or a timeout gives -1.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ChildProcess::Signal(int signal) {
  if (Running()) kill(pid_, signal);
}

std::string ChildProcess::StandardError() const { return Slurp(errorFile_); }

int Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
        int timeoutMs, std::string* standardError) {
  ChildProcess child(argv, environment);
  const int code = child.Wait(timeoutMs);
  if (standardError) *standardError = child.StandardError();
  return code;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
  // The condition runs before the deadline test, so it is checked at least once even with a zero
  // timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

void SetRootPicture(const XvfbServer& server, const Image& picture) {
  Display* display = XOpenDisplay(server.display().c_str());
  if (!display) throw std::runtime_error("cannot open " + server.display());
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const Pixmap pixmap = XCreatePixmap(display, root, picture.width, picture.height, 24);
  std::vector<uint32_t> pixels(size_t(picture.width) * picture.height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Each pixel becomes 0x00RRGGBB in a 32-bit unit, for the 24-bit ZPixmap with 32 bits per
    // pixel; for example, (255, 128, 0) becomes 0x00FF8000.
    pixels[i] = uint32_t(picture.rgb[i * 3]) << 16 | uint32_t(picture.rgb[i * 3 + 1]) << 8 | picture.rgb[i * 3 + 2];
  }
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), picture.width,
                               picture.height, 32, 0);
  const GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, picture.width, picture.height);
  // This is cleared so XDestroyImage does not free the vector's buffer.
  image->data = nullptr;  // ours
  XDestroyImage(image);
  XFreeGC(display, gc);
  XSetWindowBackgroundPixmap(display, root, pixmap);
  XClearWindow(display, root);
  // RetainPermanent keeps the pixmap on the server after this connection closes, so the background
  // outlives this call.
  XSetCloseDownMode(display, RetainPermanent);
  XCloseDisplay(display);
}

namespace {
// Searches depth-first: a viewable window with the exact name matches before its children are
// searched. Children are tried in stacking order from the bottom, and the first match ends the
// search.
Window FindNamed(Display* display, Window window, const std::string& title) {
  XWindowAttributes attributes;
  char* name = nullptr;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      XFetchName(display, window, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}
}  // namespace

// Opens a new connection on every call, so each poll sees the current window tree. The id uses the
// same 0x%lx form that host_window prints.
std::string FindWindowNamed(const XvfbServer& server, const std::string& title) {
  Display* display = XOpenDisplay(server.display().c_str());
  if (!display) return "";
  const Window found = FindNamed(display, DefaultRootWindow(display), title);
  XCloseDisplay(display);
  char id[32] = "";
  if (found) std::snprintf(id, sizeof id, "0x%lx", found);
  return id;
}

bool AnswerWindowNamed(const XvfbServer& server, const std::string& title, int timeoutMs) {
  std::string id;
  if (!WaitFor([&] { return !(id = FindWindowNamed(server, title)).empty(); }, timeoutMs)) return false;
  const std::vector<std::string> env = {"DISPLAY=" + server.display(), "PATH=/usr/bin:/bin"};
  // A window that has only just appeared may not take keys yet: press again until it goes.
  for (int waited = 0; waited < timeoutMs; waited += 3000) {
    Run({"/usr/bin/xdotool", "windowfocus", "--sync", id}, env, 30000);
    Run({"/usr/bin/xdotool", "key", "Return"}, env, 30000);
    if (WaitFor([&] { return FindWindowNamed(server, title).empty(); }, 3000)) return true;
  }
  return false;
}

Image TakeScreenshot(const XvfbServer& server, const std::string& window) {
  char pattern[] = "/tmp/pluvo-shot-XXXXXX";
  const int fd = mkstemp(pattern);
  close(fd);
  const std::string path = pattern;
  std::vector<std::string> env = {"DISPLAY=" + server.display(), "PATH=/usr/bin:/bin"};
  if (Run({"/usr/bin/import", "-window", window, "-depth", "8", "ppm:" + path}, env, 30000) != 0) {
    unlink(path.c_str());
    throw std::runtime_error("import failed");
  }
  const std::string bytes = Slurp(path);
  unlink(path.c_str());
  return ParsePpm(bytes);
}

Image ParsePpm(const std::string& bytes) {
  Image image;
  int maxValue = 0, offset = 0;
  // %n records where the header ends: "P6\n4 2\n255\n" ends after 255 at offset 10, and skipping
  // one white-space byte puts the pixels at 11.
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maxValue, &offset) != 3 ||
      maxValue != 255 || image.width <= 0 || image.height <= 0) {
    throw std::runtime_error("unexpected screenshot format");
  }
  ++offset;  // the single white space after the header
  const size_t size = size_t(image.width) * size_t(image.height) * 3;
  // Counts only bytes after the header, or zero if there are none, so the subtraction cannot wrap.
  const size_t held = bytes.size() > size_t(offset) ? bytes.size() - size_t(offset) : 0;
  if (held < size) {
    throw std::runtime_error("screenshot cut short: " + std::to_string(image.width) + "x" +
                             std::to_string(image.height) + " needs " + std::to_string(size) +
                             " bytes of pixels, the file holds " + std::to_string(held));
  }
  image.rgb.assign(bytes.begin() + offset, bytes.begin() + offset + size);
  return image;
}

double MatchingShare(const Image& a, const Image& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) return 0.0;
  size_t matching = 0;
  const size_t pixels = size_t(a.width) * a.height;
  for (size_t i = 0; i < pixels; ++i) {
    bool same = true;
    // For example, with tolerance 2, (10, 10, 10) against (12, 8, 10) matches, but (13, 10, 10)
    // does not.
    for (int c = 0; c < 3; ++c) same = same && std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c])) <= tolerance;
    matching += same;
  }
  return double(matching) / double(pixels);
}

void WriteImageAsBmp(const std::string& path, const Image& image) {
  TestPictures::WriteBmp(path, image.width, image.height, [&](int x, int y) { return image.At(x, y); });
}

void WriteImageAsJpeg(const std::string& path, const Image& image) {
  TestPictures::WriteJpeg(path, image.width, image.height, [&](int x, int y) { return image.At(x, y); });
}

// Takes the running program's path from /proc and swaps its file name for name; for example,
// /build/bin/tests and host_window give /build/bin/host_window.
std::string BinaryPath(const std::string& name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir(self, n > 0 ? size_t(n) : 0);
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

std::vector<std::string> WithChanges(std::vector<std::string> environment,
                                     const std::vector<std::string>& changes) {
  // Every entry for the name is removed first, duplicates included, and a change holding '=' is
  // then appended. The 'name=' prefix test keeps HOME from removing HOMEPATH.
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

}  // namespace EndToEnd
