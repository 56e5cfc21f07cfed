#include "saver/main_window_sdl.h"

#include <cstdlib>
#include <map>
#include <vector>

#include <SDL.h>

#include "saver/display_sdl.h"

namespace {

std::map<uint32_t, MainWindow*>& WindowMap() {
  static std::map<uint32_t, MainWindow*> windows;
  return windows;
}

constexpr int32_t kMouseTolerance = 2;

// The window an event belongs to. Input that SDL could not give a window (no focus reported,
// as without a window manager) goes to the saver's window when it is the only one.
MainWindow* WindowFor(const SDL_Event& event) {
  const auto& windows = WindowMap();
  if (const auto it = windows.find(event.window.windowID); it != windows.end()) return it->second;
  const bool input = event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
                     event.type == SDL_MOUSEMOTION;
  return input && event.window.windowID == 0 && windows.size() == 1 ? windows.begin()->second : nullptr;
}

// The monitors as XRandR reports them, else SDL's displays (without XRandR, or on another
// video driver), else the first display's mode at the origin.
std::vector<ScreenArea> DesktopMonitors() {
  std::vector<ScreenArea> monitors = ListMonitors();
  if (!monitors.empty()) return monitors;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0) monitors.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
  }
  monitors = DropCoveredAreas(monitors);
  if (monitors.empty()) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) monitors.push_back({0, 0, mode.w, mode.h});
  }
  return monitors;
}

}  // namespace

MainWindow::MainWindow() : abnormalTermination_(this, &MainWindow::OnAbnormalTermination) {
  AbnormalTerminationQueue::Add(&abnormalTermination_);
}

MainWindow::~MainWindow() {
  AbnormalTerminationQueue::Remove(&abnormalTermination_);
  DX5::CloseDisplay();
  Destroy();
}

void MainWindow::Create(XWindowId hostWindow) {
  if (window_) return;
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window's surface straight over X (shared memory), not a texture drawn with OpenGL:
  // on a software GL that costs a full-screen draw for every present.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");  // SIGTERM and SIGINT become a quit event
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  DX5::DirectDraw& device = DX5::GetDirectDraw();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw DX5::DisplayError(DX5::DDERR_GENERIC, SDL_GetError());
  }
  std::vector<ScreenArea> monitors;
  if (hostWindow) {
    host_ = std::make_unique<HostWindowWatch>(hostWindow);
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(hostWindow));
  } else {
    monitors = DesktopMonitors();
    const ScreenArea desktop = BoundingArea(monitors);
    // Without a window manager a full-screen window keeps the size it is given. Across several
    // monitors the window is not made full screen: SDL and window managers fit a full-screen
    // window to one monitor. It asks to stay above the others instead.
    const uint32_t cover = monitors.size() > 1 ? SDL_WINDOW_ALWAYS_ON_TOP : SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Pluvo Screen Saver", desktop.x, desktop.y, desktop.width, desktop.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | cover);
    // From here on, monitors are placed relative to the window.
    for (ScreenArea& monitor : monitors) monitor.x -= desktop.x, monitor.y -= desktop.y;
  }
  if (!window_) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw DX5::DisplayError(DX5::DDERR_GENERIC, reason);
  }
  WindowMap()[SDL_GetWindowID(window_)] = this;
  device.SetOutputWindow(window_, std::move(monitors));
  savedCursor_ = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_DISABLE);
}

void MainWindow::Destroy() {
  if (!window_) return;
  SDL_Window* window = window_;
  window_ = nullptr;
  WindowMap().erase(SDL_GetWindowID(window));
  SDL_DestroyWindow(window);
  SDL_ShowCursor(savedCursor_);
  host_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void MainWindow::Show() {
  if (!window_ || IsHosted()) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  int x = 0, y = 0;
  SDL_PumpEvents();
  SDL_GetGlobalMouseState(&x, &y);
  mouse_ = {false, x, y};
}

void MainWindow::Close() { closed_ = true; }

bool MainWindow::PumpMessage() {
  SDL_Event event;
  if (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      Close();
    } else if (MainWindow* window = WindowFor(event)) {
      window->OnEvent(event);
    }
  }
  if (host_ && host_->IsGone()) Close();
  return closed_;
}

void MainWindow::WaitForEvent(uint32_t timeoutMs) { SDL_WaitEventTimeout(nullptr, int(timeoutMs)); }

void MainWindow::OnEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
  if (IsHosted()) return;  // the host owns the input
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
      Close();
      break;
    case SDL_MOUSEMOTION: {
      int x = 0, y = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      OnMouseMove(event.motion.x + x, event.motion.y + y);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) hadFocus_ = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && hadFocus_) Close();
      break;
    default:
      break;
  }
}

void MainWindow::OnMouseMove(int32_t x, int32_t y) {
  if (mouse_.firstMovePending) {
    mouse_ = {false, x, y};
    return;
  }
  if (std::abs(x - mouse_.x) > kMouseTolerance || std::abs(y - mouse_.y) > kMouseTolerance) Close();
}

void MainWindow::OnAbnormalTermination() {
  DX5::CloseDisplay();
  Destroy();
}
