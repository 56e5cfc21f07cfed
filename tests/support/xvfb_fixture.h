// xvfb_fixture.h — a real X server and a temporary home for end-to-end tests.
//
//   XvfbServer server(1024, 768);     // Xvfb -displayfd N -noreset -screen 0 1024x768x24
//   TemporaryHome home;               // HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, ... in /tmp
//   SetRootPicture(server, picture);  // the desktop picture, kept after this client leaves
//   Screenshot shot = TakeScreenshot(server);           // `import -window root`
//   ChildProcess saver({"pluvo-screen-saver", "/s"}, env);
//   WaitFor([&] { return ...; }, 20000);                // polls, no fixed sleeps
//
// Every process started here is ended by its owner object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/test_pictures.h"

namespace EndToEnd {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top down
  TestPictures::Rgb At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Image MakeImage(int width, int height, const TestPictures::Painter& paint);

class XvfbServer {
 public:
  XvfbServer(int width, int height);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& display() const { return display_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  int width_, height_;
};

class TemporaryHome {
 public:
  TemporaryHome();
  ~TemporaryHome();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // NAME=value lines for a child: the home's variables and the display.
  std::vector<std::string> Environment(const XvfbServer& server) const;

 private:
  std::string path_;
};

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }
  bool Running();
  // Waits for the exit; the exit code, or -1 on a timeout or a signal.
  int Wait(int timeoutMs);
  void Signal(int signal);
  std::string StandardError() const;  // what it wrote so far

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool exited_ = false;
  std::string errorFile_;
};

// Runs a program to its end; returns its exit code (-1 on a timeout).
int Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
        int timeoutMs = 60000, std::string* standardError = nullptr);

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 100);

void SetRootPicture(const XvfbServer& server, const Image& picture);
Image TakeScreenshot(const XvfbServer& server, const std::string& window = "root");
// The id ("0x...") of a mapped window titled exactly `title`, or "" when there is none.
std::string FindWindowNamed(const XvfbServer& server, const std::string& title);
// Waits for a window titled `title`, presses Return in it as a person would (xdotool) and waits
// until it is gone; false if it did not come or did not go within timeoutMs each.
bool AnswerWindowNamed(const XvfbServer& server, const std::string& title, int timeoutMs);

// A binary PPM (P6, 8 bits) as `import` writes it; std::runtime_error when it is not one or
// holds fewer pixels than its header says.
Image ParsePpm(const std::string& bytes);

// Share of pixels whose channels all lie within `tolerance` of the other image.
double MatchingShare(const Image& a, const Image& b, int tolerance = 0);
void WriteImageAsBmp(const std::string& path, const Image& image);
void WriteImageAsJpeg(const std::string& path, const Image& image);

// Build outputs next to the test programs (bin/).
std::string BinaryPath(const std::string& name);

// NAME=value lines with changes applied: "NAME=value" replaces NAME, "NAME" alone removes it.
std::vector<std::string> WithChanges(std::vector<std::string> environment,
                                     const std::vector<std::string>& changes);

}  // namespace EndToEnd
