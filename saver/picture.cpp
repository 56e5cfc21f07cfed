#include "saver/picture.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "saver/bmp_image_sdl.h"
#include "saver/jpeg_image.h"

std::string PictureExtension(const std::string& path) {
  std::string extension = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

std::unique_ptr<Graphics::IImage> LoadPicture(const std::string& path) {
  if (PictureExtension(path) == "BMP") return std::make_unique<BMP::Image>(path);
  return std::make_unique<JPEG::Image>(path);
}

bool IsSupportedPicture(const std::string& path) {
  const std::string extension = PictureExtension(path);
  if (extension == "JPG") return JPEG::ReadJpegHeader(path);
  if (extension != "BMP") return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  char magic[2] = {};
  return std::fread(magic, 1, 2, file.get()) == 2 && magic[0] == 'B' && magic[1] == 'M';
}
