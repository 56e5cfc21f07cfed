#include "saver/bmp_image_sdl.h"

#include <cstring>
#include <SDL.h>

#include "foundation/resources.h"

namespace BMP {
namespace {

// Converts the loaded surface (any BMP format) into the 24-bit B, G, R bitmap; false on failure.
bool TakeSurface(SDL_Surface* loaded, Graphics::Bitmap& bitmap) {
  if (!loaded) return false;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGR24, 0);
  SDL_FreeSurface(loaded);
  if (!converted) return false;
  bitmap = Graphics::Bitmap(converted->w, converted->h);
  const bool ok = SDL_ConvertPixels(converted->w, converted->h, SDL_PIXELFORMAT_BGR24,
                                    converted->pixels, converted->pitch, SDL_PIXELFORMAT_BGR24,
                                    bitmap.pixels.data(), bitmap.pitch) == 0;
  SDL_FreeSurface(converted);
  return ok;
}

}  // namespace

Image::Image(const std::string& path) {
  if (!TakeSurface(SDL_LoadBMP_RW(SDL_RWFromFile(path.c_str(), "rb"), 1), bitmap_)) {
    throw FileNotFoundError();
  }
}

Image::Image(const void* resourceBytes, size_t size) {
  if (!resourceBytes ||
      !TakeSurface(SDL_LoadBMP_RW(SDL_RWFromConstMem(resourceBytes, static_cast<int>(size)), 1),
                   bitmap_)) {
    throw ResourceNotFoundError();
  }
}

Image Image::FromResource(std::string_view name) {
  const Resources::Entry* entry = Resources::FindBitmap(name);
  return entry ? Image(entry->bytes, entry->size) : Image(nullptr, 0);
}

}  // namespace BMP
