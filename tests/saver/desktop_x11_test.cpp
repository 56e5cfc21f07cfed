// The X11 side of the saver against a real X server: the desktop capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <set>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "saver/desktop_x11.h"
#include "tests/support/xvfb_fixture.h"
#include "tests/support/xvfb_suite.h"

namespace {

// What the capture did with its connections; XGetImage can be made to throw as an allocation
// failure would.
struct XLog {
  bool throwOnGetImage = false;
  // Displays passed to XGetImage and to XCloseDisplay; equal sets mean every connection that took
  // an image was closed.
  std::set<Display*> imaged, closed;
} g_x;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Stand in for Xlib's own functions in this program; the capture links to these.
extern "C" XImage* XGetImage(Display* display, Drawable drawable, int x, int y, unsigned width,
                             unsigned height, unsigned long planes, int format) {
  g_x.imaged.insert(display);
  if (g_x.throwOnGetImage) throw std::bad_alloc();
  // Looked up once on the first call; the static keeps later calls from repeating dlsym.
  static const auto real = Real<decltype(&XGetImage)>("XGetImage");
  return real(display, drawable, x, y, width, height, planes, format);
}

extern "C" int XCloseDisplay(Display* display) {
  g_x.closed.insert(display);
  static const auto real = Real<decltype(&XCloseDisplay)>("XCloseDisplay");
  return real(display);
}

namespace {

// An X error handler that ignores errors, installed so the test can see whether the capture put
// back the handler it found.
int KeepGoing(Display*, XErrorEvent*) { return 0; }

class DesktopX11 : public EndToEnd::XvfbSuite<64, 48> {
 protected:
  void SetUp() override {
    ASSERT_NE(server_, nullptr);
    setenv("DISPLAY", server_->display().c_str(), 1);
    // Clears the log so each test starts with empty sets and no forced throw.
    g_x = {};
  }
};

TEST_F(DesktopX11, TheCaptureIsTheRootWindowAndClosesItsConnection) {
  EndToEnd::SetRootPicture(*server_, EndToEnd::MakeImage(64, 48, [](int x, int y) {
    return TestPictures::Rgb{uint8_t(x * 4), uint8_t(y * 5), 77};
  }));
  // Reset again after the root picture is set, so only connections made by the capture are
  // counted.
  g_x = {};
  const std::optional<Graphics::Bitmap> desktop = CaptureDesktopPicture(0);
  ASSERT_TRUE(desktop);
  ASSERT_EQ(desktop->width, 64);
  ASSERT_EQ(desktop->height, 48);
  // Row 10, column 20, three bytes per pixel in B, G, R order; the pattern gives R = 20*4 = 80, G
  // = 10*5 = 50 and B = 77.
  const uint8_t* pixel = desktop->view().pixels + size_t(desktop->pitch) * 10 + 20 * 3;  // B, G, R
  EXPECT_EQ(pixel[2], 80);
  EXPECT_EQ(pixel[1], 50);
  EXPECT_EQ(pixel[0], 77);
  ASSERT_EQ(g_x.imaged.size(), 1u);
  EXPECT_EQ(g_x.closed, g_x.imaged);
}

TEST_F(DesktopX11, MonitorsComeFromXRandRWithoutClones) {
  const auto xrandr = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/xrandr");
    return EndToEnd::Run(arguments, {"DISPLAY=" + server_->display()});
  };
  EXPECT_EQ(ListMonitors(), (std::vector<ScreenArea>{{0, 0, 64, 48}}));
  ASSERT_EQ(xrandr({"--setmonitor", "left", "32/10x48/10+0+0", "screen"}), 0);
  ASSERT_EQ(xrandr({"--setmonitor", "right", "32/10x48/10+32+0", "none"}), 0);
  // The clone covers the same area as 'right', so it must not add a third entry to the list.
  ASSERT_EQ(xrandr({"--setmonitor", "clone", "32/10x48/10+32+0", "none"}), 0);
  EXPECT_EQ(ListMonitors(), (std::vector<ScreenArea>{{0, 0, 32, 48}, {32, 0, 32, 48}}));
  // Monitors are deleted so the next test again sees the single screen area.
  for (const char* name : {"left", "right", "clone"}) xrandr({"--delmonitor", name});
}

TEST_F(DesktopX11, ACaptureThatThrowsStillClosesItsConnectionAndErrorHandler) {
  XSetErrorHandler(KeepGoing);
  g_x.throwOnGetImage = true;
  EXPECT_THROW(CaptureDesktopPicture(0), std::bad_alloc);
  ASSERT_EQ(g_x.imaged.size(), 1u);
  EXPECT_EQ(g_x.closed, g_x.imaged) << "the X connection was left open";
  // XSetErrorHandler returns the handler it replaces, so getting KeepGoing back shows the capture
  // restored it.
  EXPECT_EQ(XSetErrorHandler(nullptr), &KeepGoing) << "the capture's error handler stayed";
}

}  // namespace
