// fault_shim — preloaded into the saver by a test to make it fault for real in its frame loop:
// the $PLUVO_FAULT_AFTER_PRESENTS-th present (10 when unset) stores into a page that may not be
// touched, so the processor raises an access violation inside the saver.
#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdlib>

struct SDL_Window;
struct SDL_Rect;

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
  static Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  static int presents = 0;
  const char* after = std::getenv("PLUVO_FAULT_AFTER_PRESENTS");
  if (++presents >= (after != nullptr ? std::atoi(after) : 10)) {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = presents;
  }
  return real(window, rects, count);
}
