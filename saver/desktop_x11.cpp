/*
 * Reads the desktop's picture and monitor layout straight from the X server, and watches a
 * screen-saver host's window. Every capture goes through Grab, which runs XGetImage inside
 * CaptureErrorScope so that an X error sets a flag instead of ending the process; ToBitmap then
 * turns any TrueColor layout into 24-bit rows stored blue, green, red. HostWindowWatch installs a
 * process-wide error handler that lets errors about the watched window pass, and it reads
 * DestroyNotify on a display connection of its own.
 */
#include "saver/desktop_x11.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "saver/command_line_parser.h"

namespace {

// Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8, and a zero mask gives 0.
int ChannelShift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Width of the lowest run of set bits: 0xF800 has shift 11 and 5 bits.
int ChannelBits(unsigned long mask) {
  int bits = 0;
  for (mask >>= ChannelShift(mask); mask & 1; mask >>= 1) ++bits;
  return bits;
}

uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int bits = ChannelBits(mask);
  const unsigned long value = (pixel & mask) >> ChannelShift(mask);
  // Channels wider than 8 bits keep their top 8 bits; narrower ones are stretched to 0..255. For 5
  // bits, 31 becomes 31*255/31 = 255 and 16 becomes 16*255/31 = 131.
  return bits >= 8 ? uint8_t(value >> (bits - 8)) : uint8_t(value * 255 / ((1ul << bits) - 1));
}

Graphics::Bitmap ToBitmap(XImage* image, const Visual* visual) {
  Graphics::Bitmap bitmap(image->width, image->height);
  // An image may carry no masks; the visual's masks stand in for them.
  const unsigned long red = image->red_mask ? image->red_mask : visual->red_mask;
  const unsigned long green = image->green_mask ? image->green_mask : visual->green_mask;
  const unsigned long blue = image->blue_mask ? image->blue_mask : visual->blue_mask;
  // A 32-bit little-endian pixel with red at 0xFF0000 stores blue, green, red in its first three
  // bytes, which is the output's order, so those bytes are copied without XGetPixel.
  const bool fast = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                    red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
  for (int y = 0; y < image->height; ++y) {
    uint8_t* out = bitmap.row(y);
    if (fast) {
      // Rows lie bytes_per_line apart, which can be more than width * 4.
      const uint8_t* in = reinterpret_cast<const uint8_t*>(image->data) + size_t(y) * image->bytes_per_line;
      for (int x = 0; x < image->width; ++x) std::memcpy(out + x * 3, in + x * 4, 3);
      continue;
    }
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      out[x * 3] = Channel(pixel, blue);
      out[x * 3 + 1] = Channel(pixel, green);
      out[x * 3 + 2] = Channel(pixel, red);
    }
  }
  return bitmap;
}

// While capturing, an X error (a pixmap that went away) must fail the capture, not the program.
bool g_captureFailed = false;
int NoteCaptureError(Display*, XErrorEvent*) {
  g_captureFailed = true;
  return 0;
}

// Notes X errors instead of ending the program for as long as it lives, and puts the handler
// before it back on every path out.
class CaptureErrorScope {
 public:
  // Syncing first makes errors from earlier requests reach the previous handler instead of being
  // counted against this capture.
  explicit CaptureErrorScope(Display* display) : display_(display) {
    XSync(display_, False);
    g_captureFailed = false;
    previous_ = XSetErrorHandler(NoteCaptureError);
  }
  ~CaptureErrorScope() {
    // The sync on the way out brings in this scope's pending errors while NoteCaptureError is
    // still the handler.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  CaptureErrorScope(const CaptureErrorScope&) = delete;
  CaptureErrorScope& operator=(const CaptureErrorScope&) = delete;
  // Whether an error arrived so far (waits for the server's answer).
  bool Failed() {
    XSync(display_, False);
    return g_captureFailed;
  }

 private:
  Display* display_;
  XErrorHandler previous_;
};

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

std::optional<Graphics::Bitmap> Grab(Display* display, Drawable drawable, const ScreenArea& area) {
  std::unique_ptr<XImage, ImageDestroyer> image;
  {
    CaptureErrorScope errors(display);
    image.reset(XGetImage(display, drawable, area.x, area.y, unsigned(area.width), unsigned(area.height),
                          AllPlanes, ZPixmap));
    // X errors arrive asynchronously, so a non-null image still needs Failed(), which syncs,
    // before it can be trusted.
    if (!image || errors.Failed()) return std::nullopt;
  }
  return ToBitmap(image.get(), DefaultVisual(display, DefaultScreen(display)));
}

// The host's screenshot of the desktop: a pixmap id in its window's property.
std::optional<Graphics::Bitmap> HostScreenshot(Display* display, XWindowId host) {
  // With only_if_exists set, no atom is created; None means no client ever named the property, so
  // no host can have set it.
  const Atom property = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", True);
  if (property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Pixmap pixmap = None;
  unsigned int width = 0, height = 0;
  {
    CaptureErrorScope errors(display);
    const int status = XGetWindowProperty(display, host, property, 0, 1, False, XA_PIXMAP, &type,
                                          &format, &count, &after, &data);
    if (status == Success && !errors.Failed() && type == XA_PIXMAP && format == 32 && count == 1)
      pixmap = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    Window root;
    int x, y;
    unsigned int border, depth;
    // XGetGeometry checks that the pixmap still exists and also gives its size.
    if (pixmap != None &&
        (!XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth) || errors.Failed()))
      pixmap = None;
  }
  if (pixmap == None) return std::nullopt;
  return Grab(display, pixmap, ScreenArea{0, 0, int32_t(width), int32_t(height)});
}

std::vector<ScreenArea> MonitorsOf(Display* display) {
  std::vector<ScreenArea> monitors;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
      major * 100 + minor < 105) {
    return monitors;  // monitors came with XRandR 1.5
  }
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; info && i < count; ++i) {
    const ScreenArea area{info[i].x, info[i].y, info[i].width, info[i].height};
    if (!area.Empty()) monitors.push_back(area);
  }
  if (info) XRRFreeMonitors(info);
  // A clone, or a monitor defined over part of another, shows pixels that one already shows.
  return DropCoveredAreas(monitors);
}

// Host-window errors must not end the process; everything else goes to the handler before.
XWindowId g_watchedWindow = 0;
XErrorHandler g_previousHandler = nullptr;
// While a window is watched, every BadWindow or BadDrawable error is let pass, not only those that
// name that window.
int TolerateHostWindowErrors(Display* display, XErrorEvent* error) {
  if (g_watchedWindow && (error->resourceid == g_watchedWindow || error->error_code == BadWindow ||
                          error->error_code == BadDrawable)) {
    return 0;
  }
  // Other errors go to the previous handler, or are dropped when there was none.
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

std::optional<Graphics::Bitmap> CaptureDesktopPicture(XWindowId hostWindow) {
  // A connection of its own, closed by DisplayCloser on every return.
  const DisplayConnection connection(XOpenDisplay(nullptr));
  Display* display = connection.get();
  if (!display) return std::nullopt;
  std::optional<Graphics::Bitmap> picture;
  if (hostWindow) picture = HostScreenshot(display, hostWindow);
  if (!picture) {
    const int screen = DefaultScreen(display);
    const ScreenArea root{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    // What the monitors show (a desktop may be larger than its monitors), else the whole root.
    ScreenArea shown = hostWindow ? root : BoundingArea(MonitorsOf(display));
    // An empty list (no XRandR 1.5, or a host window) or an area reaching outside the root gives
    // way to the whole root.
    if (shown.Empty() || !Contains(root, shown)) shown = root;
    picture = Grab(display, RootWindow(display, screen), shown);
  }
  return picture;
}

std::vector<ScreenArea> ListMonitors() {
  const DisplayConnection connection(XOpenDisplay(nullptr));
  return connection ? MonitorsOf(connection.get()) : std::vector<ScreenArea>{};
}

XWindowId HostWindowFromEnvironment() {
  const char* text = std::getenv("XSCREENSAVER_WINDOW");
  // Unset or unparsable gives 0.
  return text ? ParseWindowId(text).value_or(0) : 0;
}

bool IsBlackPicture(const Graphics::BitmapView& picture) {
  for (int32_t y = 0; y < picture.height; ++y) {
    // Rows are pitch bytes apart; only the first width*3 bytes of each are checked, so padding
    // does not count.
    const uint8_t* row = picture.pixels + size_t(picture.pitch) * y;
    for (int32_t i = 0; i < picture.width * 3; ++i)
      if (row[i]) return false;
  }
  return true;
}

struct HostWindowWatch::State {
  Display* display = nullptr;
  XWindowId window = 0;
  bool gone = false;
};

HostWindowWatch::HostWindowWatch(XWindowId window) : state_(std::make_unique<State>()) {
  state_->window = window;
  g_watchedWindow = window;
  // XSetErrorHandler is process-wide, so this handler also covers SDL's own X connection.
  g_previousHandler = XSetErrorHandler(TolerateHostWindowErrors);
  state_->display = XOpenDisplay(nullptr);
  // Without a display, IsGone always answers false.
  if (!state_->display) return;
  XWindowAttributes attributes;
  // A window that is already gone counts as gone from the start; its BadWindow error is let pass
  // by the handler.
  if (!XGetWindowAttributes(state_->display, window, &attributes)) {
    state_->gone = true;
    return;
  }
  // StructureNotifyMask is what brings DestroyNotify for the window.
  XSelectInput(state_->display, window, StructureNotifyMask);
  XFlush(state_->display);
}

HostWindowWatch::~HostWindowWatch() {
  if (state_->display) XCloseDisplay(state_->display);
  // The handler stays: X errors about the vanished window may still arrive while SDL closes.
}

bool HostWindowWatch::IsGone() {
  if (state_->gone || !state_->display) return state_->gone;
  // Reads only the events already queued, so it never blocks; once gone, the answer stays true.
  while (XPending(state_->display)) {
    XEvent event;
    XNextEvent(state_->display, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == state_->window) state_->gone = true;
  }
  return state_->gone;
}
