#include "saver/bmp_image_sdl.h"

#include <climits>
#include <SDL.h>

#include "foundation/resources.h"
#include "saver/picture_file.h"

namespace BMP {
namespace {

constexpr uint32_t kOs2HeaderSize = 12;      // 16-bit unsigned width and height
constexpr uint32_t kWindowsHeaderSize = 40;  // and every longer one: 32-bit signed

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

// Checks the header, then lets SDL load the rest; the source is closed on every path.
bool Load(SDL_RWops* source, int64_t maximumPixels, Graphics::Bitmap& bitmap) {
  if (!source) return false;
  if (!HeaderWithinLimit(source, maximumPixels)) {
    SDL_RWclose(source);
    return false;
  }
  return TakeSurface(SDL_LoadBMP_RW(source, 1), bitmap);
}

}  // namespace

bool HeaderWithinLimit(SDL_RWops* source, int64_t maximumPixels) {
  const Sint64 start = SDL_RWtell(source);
  uint8_t header[14 + 4 + 8] = {};  // file header, info header size, width and height
  const size_t got = SDL_RWread(source, header, 1, sizeof header);
  if (start < 0 || SDL_RWseek(source, start, RW_SEEK_SET) != start) return false;
  if (got < 14 + 4 + 4 || header[0] != 'B' || header[1] != 'M') return false;
  const auto u16 = [&](int at) { return uint32_t(header[at] | header[at + 1] << 8); };
  const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
  const uint32_t infoSize = u32(14);
  int64_t width = 0, height = 0;
  if (infoSize == kOs2HeaderSize) {
    width = u16(18);
    height = u16(20);
  } else if (infoSize >= kWindowsHeaderSize && got == sizeof header) {
    width = int32_t(u32(18));
    height = int32_t(u32(22));
    if (height == INT32_MIN) return false;  // SDL negates it for top-down rows
    if (height < 0) height = -height;
  }
  return width > 0 && height > 0 && width * height <= maximumPixels;
}

Image::Image(const std::string& path, int64_t maximumPixels) {
  Graphics::PictureFile file = Graphics::OpenPictureFile(path);
  if (!file) throw FileNotFoundError();
  SDL_RWops* source = SDL_RWFromFP(file.get(), SDL_TRUE);
  if (source) file.release();  // closed with the source from now on
  if (!Load(source, maximumPixels, bitmap_)) throw FileNotFoundError();
}

Image::Image(const void* bytes, size_t size, int64_t maximumPixels) {
  if (!bytes || size > size_t(INT_MAX) ||
      !Load(SDL_RWFromConstMem(bytes, static_cast<int>(size)), maximumPixels, bitmap_)) {
    throw ResourceNotFoundError();
  }
}

Image Image::FromResource(std::string_view name) {
  const Resources::Entry* entry = Resources::FindBitmap(name);
  return entry ? Image(entry->bytes, entry->size) : Image(nullptr, 0);
}

}  // namespace BMP
