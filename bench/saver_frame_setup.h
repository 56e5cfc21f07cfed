// saver_frame_setup.h — what the saver-frame benchmarks set up before they time anything.
//
//   ThreadSeconds()   processor time of the calling thread, in seconds
//   SaverFrameSetup   the real rain on the bundled picture, run for 60 simulated seconds so the
//                     glass is at its steady state, and the saver's display over SDL's dummy
//                     video driver at the rain's size: the window, the screen surface and its
//                     back buffer (the frame), and an offscreen surface holding the picture
//                     (the background). Taken down, display closed, when it goes.
//
// A frame is then, as the saver's frame loop has it: scene.Step(frameMs), the drawer's dirty
// rectangles marked changed on the frame, the drawer tracing them from the background surface
// into the frame (Drawer::Draw), screen->Flip().
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <time.h>

#include "saver/display_sdl.h"
#include "tools/rainframes/rain_scene.h"

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class SaverFrameSetup {
 public:
  explicit SaverFrameSetup(const RainSceneOptions& options)
      : frameMs(uint32_t(1000 / options.speed)),
        scene(WithDropParameters(options), LoadPicture(DefaultPicturePath(), options.width, options.height)) {
    scene.RunUntil(60'000, frameMs);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DX5::DirectDraw& device = DX5::GetDirectDraw();
    window_ = SDL_CreateWindow("bench", 0, 0, options.width, options.height, SDL_WINDOW_HIDDEN);
    device.SetOutputWindow(window_);
    // Drawn at this size, whatever the dummy desktop's (1024 x 768).
    device.SetDisplayMode(options.width, options.height, 32, 0);
    screen = device.CreateScreenSurface();
    frame = screen->GetBackBuffer();
    background = device.CreateOffscreenSurface(options.width, options.height, frame->GetPixelFormat());
    const Picture picture = LoadPicture(DefaultPicturePath(), options.width, options.height);
    for (DDraw::Surface* surface : {frame.get(), background.get()}) {
      const SurfaceDesc pixels = surface->Lock();
      for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(pixels.LFB + size_t(y) * pixels.Pitch, &picture.pixels[size_t(y) * picture.width],
                    size_t(picture.width) * 4);
      surface->Unlock();
    }
  }
  ~SaverFrameSetup() {
    background.reset();
    screen.reset();
    frame.reset();
    SDL_DestroyWindow(window_);
    DX5::CloseDisplay();
  }
  SaverFrameSetup(const SaverFrameSetup&) = delete;
  SaverFrameSetup& operator=(const SaverFrameSetup&) = delete;

  const uint32_t frameMs;  // one simulation step
  RainScene scene;
  std::unique_ptr<DDraw::Surface> screen;
  std::unique_ptr<DDraw::Surface> frame;
  std::unique_ptr<DDraw::Surface> background;

 private:
  // The scene needs the drop parameters set up before it is made.
  static const RainSceneOptions& WithDropParameters(const RainSceneOptions& options) {
    LoadDropParameters(DefaultDropParametersPath());
    return options;
  }

  SDL_Window* window_ = nullptr;
};
