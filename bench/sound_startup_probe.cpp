// sound_startup_probe — where the saver's start-up time goes, measured inside one real run.
//
//   (one command, written on two lines here: a backslash cannot end a comment line)
//   ALSOFT_DRIVERS=null LD_PRELOAD=build/release/bin/libsound_startup_probe.so
//     build/release/bin/pluvo-screen-saver /s
//
// A preloaded library that wraps the decoder's open and clear (ov_open_callbacks, ov_clear)
// and the window presentation (SDL_UpdateWindowSurfaceRects). At the first presentation after
// the clips were decoded (the first frame of the rain) it writes to standard error: the time
// from process start to that frame, and the time spent between opening and clearing the eight
// clips. Nothing else changes in the run.
#include <dlfcn.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();  // the library loads before main()
Clock::time_point openedAt;
Clock::duration decoding{};
int clipsDecoded = 0;
bool reported = false;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int ov_open_callbacks(void* source, OggVorbis_File* file, const char* initial, long bytes,
                      ov_callbacks callbacks) {
  static auto next = Next<decltype(&ov_open_callbacks)>("ov_open_callbacks");
  openedAt = Clock::now();
  return next(source, file, initial, bytes, callbacks);
}

int ov_clear(OggVorbis_File* file) {
  static auto next = Next<decltype(&ov_clear)>("ov_clear");
  const int result = next(file);
  decoding += Clock::now() - openedAt;
  ++clipsDecoded;
  return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static auto next = Next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
  const int result = next(window, rects, count);
  if (!reported && clipsDecoded == 8) {
    reported = true;
    std::fprintf(stderr, "sound_startup_probe: first frame %.1f ms after start; decoding the %d clips %.1f ms\n",
                 Ms(Clock::now() - processStart), clipsDecoded, Ms(decoding));
  }
  return result;
}

}  // extern "C"
