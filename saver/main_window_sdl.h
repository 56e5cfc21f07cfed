// main_window_sdl.h — the saver's window over SDL 2, and the input that ends the saver.
//
// Constructing a MainWindow makes no platform window yet (so the modes that never show it
// need no display); Create makes it: a borderless full-screen window of the desktop's size,
// hidden, with the cursor hidden over it, or, under a screen-saver host, the host's window.
//
// PumpMessage handles at most one event and never waits. The saver ends on
//   - a key press, a mouse button press, the loss of focus it had,
//   - a mouse position more than 2 pixels (in x or y) from the reference position, which is
//     the pointer's position when the window is shown (SDL's own motion event on showing it
//     therefore never counts), or the first reported one when that could not be read,
//   - SIGTERM or SIGINT (SDL turns them into a quit event),
// and under a host only on the signals or when the host's window is destroyed.
#pragma once

#include <cstdint>
#include <memory>

#include "saver/abnormal_termination_queue.h"
#include "saver/desktop_x11.h"

struct SDL_Window;
union SDL_Event;

class MainWindow {
 public:
  MainWindow();
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void Create(XWindowId hostWindow);
  void Show();
  void Close();
  bool PumpMessage();
  // Sleeps until an event arrives or timeoutMs pass; the event stays queued.
  void WaitForEvent(uint32_t timeoutMs);
  void OnAbnormalTermination();

  SDL_Window* GetSdlWindow() const { return window_; }
  bool IsHosted() const { return host_ != nullptr; }

  void OnEvent(const SDL_Event& event);  // the window procedure

 private:
  void Destroy();
  void OnMouseMove(int32_t x, int32_t y);

  SDL_Window* window_ = nullptr;
  int savedCursor_ = 1;  // SDL_ShowCursor state before the window hid it
  bool closed_ = false;
  bool hadFocus_ = false;
  // Where the pointer was when the window was shown (or first reported): moving away ends it.
  struct MouseReference {
    bool firstMovePending = true;
    int32_t x = 0, y = 0;
  } mouse_;
  std::unique_ptr<HostWindowWatch> host_;
  AbnormalTerminationQueueMemFunAction<MainWindow> abnormalTermination_;
};
