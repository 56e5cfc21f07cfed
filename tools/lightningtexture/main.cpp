// lightningtexture — writes the lightning texture bitmap.
//
// Usage: lightningtexture OUTPUT.bmp
// The screen saver's copy lives in resources/pluvo-screen-saver/bitmaps/IDB_LIGHTNING_TEXTURE.bmp;
// regenerate it with this tool after changing the picture.
#include <cstdio>
#include <fstream>

#include "tools/lightningtexture/lightning_texture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  const std::vector<uint8_t> file = EncodeRle8Bitmap(
      LightningTextureAlpha(), kLightningTextureWidth, kLightningTextureHeight);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "Cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
