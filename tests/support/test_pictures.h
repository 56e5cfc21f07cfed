// test_pictures.h — picture files for the tests, written with libjpeg and SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace TestPictures {

struct Rgb {
  uint8_t r, g, b;
};
using Painter = std::function<Rgb(int x, int y)>;

// Writes a JPEG (quality 95); grey writes a one-channel grey-scale file from the red value.
void WriteJpeg(const std::string& path, int width, int height, const Painter& paint,
               bool grey = false);
void WriteBmp(const std::string& path, int width, int height, const Painter& paint);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

}  // namespace TestPictures
