#include "saver/preview_window_x11.h"

#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "foundation/resources.h"
#include "saver/averaging_scale.h"
#include "saver/bmp_image_sdl.h"

namespace {

constexpr char kClassName[] = "PluvoScreenSaverPreviewClass";
constexpr char kTitle[] = "Pluvo Screen Saver Preview";
constexpr uint16_t kTitlePicture = 104;

// A host may destroy its window at any moment, so a request can name a window that is gone.
// Such errors are expected here and must not end the process.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class ErrorHandlerScope {
 public:
  ErrorHandlerScope() : previous_(XSetErrorHandler(IgnoreError)) {}
  ~ErrorHandlerScope() { XSetErrorHandler(previous_); }
  ErrorHandlerScope(const ErrorHandlerScope&) = delete;
  ErrorHandlerScope& operator=(const ErrorHandlerScope&) = delete;

 private:
  int (*previous_)(Display*, XErrorEvent*);
};

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

// An 8-bit channel placed into a visual's mask, keeping its top bits.
unsigned long PlaceChannel(uint8_t value, unsigned long mask) {
  const int shift = ShiftOf(mask);
  int bits = 0;
  for (unsigned long m = mask >> shift; m & 1; m >>= 1) ++bits;
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

class PreviewWindow {
 public:
  PreviewWindow(Display* display, Window parent, const XWindowAttributes& parentAttributes);
  ~PreviewWindow();
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  // False when the parent went before the window could be made.
  bool Exists() const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window_, &attributes) != 0;
  }
  // False once the window is destroyed: the loop ends.
  bool HandleEvent(const XEvent& event);

 private:
  void Paint();

  Display* display_;
  Window window_ = 0;
  Window parent_;
  Visual* visual_;
  int depth_;
  int width_, height_;
  bool destroyed_ = false;
};

PreviewWindow::PreviewWindow(Display* display, Window parent, const XWindowAttributes& parentAttributes)
    : display_(display), parent_(parent), visual_(parentAttributes.visual), depth_(parentAttributes.depth),
      width_(parentAttributes.width), height_(parentAttributes.height) {
  // No background: the picture covers every pixel, so the server need not clear first.
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  attributes.colormap = parentAttributes.colormap;
  window_ = XCreateWindow(display_, parent_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                          depth_, InputOutput, visual_, CWBackPixmap | CWEventMask | CWColormap, &attributes);
  XStoreName(display_, window_, kTitle);
  XClassHint hint{const_cast<char*>("pluvo-screen-saver"), const_cast<char*>(kClassName)};
  XSetClassHint(display_, window_, &hint);
  XSelectInput(display_, parent_, StructureNotifyMask);  // to follow its size
  XMapWindow(display_, window_);
}

PreviewWindow::~PreviewWindow() {
  if (!destroyed_) XDestroyWindow(display_, window_);
  XSync(display_, False);
}

bool PreviewWindow::HandleEvent(const XEvent& event) {
  if (event.xany.window == parent_ && event.type == ConfigureNotify) {
    if (event.xconfigure.width != width_ || event.xconfigure.height != height_)
      XResizeWindow(display_, window_, static_cast<unsigned>(event.xconfigure.width),
                    static_cast<unsigned>(event.xconfigure.height));
    return true;
  }
  if (event.xany.window != window_) return true;
  switch (event.type) {
    case ConfigureNotify:
      // The server exposes the whole window after a resize; the next Expose paints it.
      width_ = event.xconfigure.width;
      height_ = event.xconfigure.height;
      return true;
    case Expose:
      if (event.xexpose.count == 0) Paint();
      return true;
    case DestroyNotify:
      destroyed_ = true;
      return false;
  }
  return true;
}

// The whole picture, read from the resources again, scaled onto the whole window.
void PreviewWindow::Paint() {
  const Resources::Entry* resource = Resources::FindBitmap(kTitlePicture);
  if (resource == nullptr) throw BMP::Image::ResourceNotFoundError();
  const BMP::Image picture(resource->bytes, resource->size);
  const Graphics::Bitmap scaled = Graphics::ScaleByAveraging(picture.GetBitmap(), width_, height_);

  XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
  if (image == nullptr) return;
  std::vector<char> pixels(static_cast<size_t>(image->bytes_per_line) * height_);
  image->data = pixels.data();
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = scaled.pixels.data() + static_cast<size_t>(scaled.pitch) * y;
    for (int x = 0; x < width_; ++x) {
      const uint8_t* bgr = row + x * 3;
      XPutPixel(image, x, y,
                PlaceChannel(bgr[2], visual_->red_mask) | PlaceChannel(bgr[1], visual_->green_mask) |
                    PlaceChannel(bgr[0], visual_->blue_mask));
    }
  }
  const GC gc = XCreateGC(display_, window_, 0, nullptr);
  XPutImage(display_, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  XFreeGC(display_, gc);
  image->data = nullptr;  // the vector owns the pixels
  XDestroyImage(image);
  XFlush(display_);
}

}  // namespace

void RunPreview(XWindowId parent) {
  if (parent == 0) return;
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return;
  ErrorHandlerScope errors;

  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display.get(), parent, &attributes) || attributes.c_class != InputOutput ||
      attributes.width <= 0 || attributes.height <= 0)
    return;
  PreviewWindow window(display.get(), parent, attributes);
  if (!window.Exists()) return;
  XEvent event;
  do XNextEvent(display.get(), &event);
  while (window.HandleEvent(event));
}
