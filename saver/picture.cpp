/*
 * Picks a reader by the path's last three characters in upper case: "BMP" goes to BMP::Image, any
 * other name to JPEG::Image. IsSupportedPicture reads only headers, checking BMP against
 * kMaximumPicturePixels, and rejects other extensions.
 */
#include "saver/picture.h"

#include <cctype>
#include <memory>

#include <SDL.h>

#include "saver/bmp_image_sdl.h"
#include "saver/jpeg_image.h"
#include "saver/picture_file.h"

std::string PictureExtension(const std::string& path) {
  // A path shorter than three characters is taken whole, so "ab" becomes "AB" and matches neither
  // kind.
  std::string extension = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

std::unique_ptr<Graphics::IImage> LoadPicture(const std::string& path,
                                              const Graphics::PictureRequest& request) {
  if (PictureExtension(path) == "BMP") {
    return std::make_unique<BMP::Image>(path, request.maximumPixels);
  }
  return std::make_unique<JPEG::Image>(path, request);
}

bool IsSupportedPicture(const std::string& path) {
  const std::string extension = PictureExtension(path);
  if (extension == "JPG") return JPEG::ReadJpegHeader(path);
  if (extension != "BMP") return false;
  Graphics::PictureFile file = Graphics::OpenPictureFile(path);
  if (!file) return false;
  // SDL_FALSE leaves the FILE open on SDL_RWclose. The PictureFile still owns it and closes it on
  // return.
  SDL_RWops* source = SDL_RWFromFP(file.get(), SDL_FALSE);
  if (!source) return false;
  const bool within = BMP::HeaderWithinLimit(source, Graphics::kMaximumPicturePixels);
  SDL_RWclose(source);
  return within;
}
