// artwork — writes the screen saver's title picture and icons.
//
// Usage: artwork RESOURCE_FOLDER [FONT.ttf]
//   RESOURCE_FOLDER   resources/pluvo-screen-saver; writes bitmaps/104.bmp, icons/100.png,
//                     the tab icons icons/120.png, 122, 124, 132 and 146, and the icon of the
//                     uninstall question, icons/103.png; and for the installer beside it
//                     (../pluvo) bitmaps/102.bmp and the installed icon file rcdata/113.png
//   FONT.ttf          the bold sans-serif face the title is set in; by default DejaVu Sans Bold
//                     from the system's fonts
// The files are committed; run this again after changing a picture.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/artwork/artwork.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: %s RESOURCE_FOLDER [FONT.ttf]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const char* fontPath = argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::ifstream fontFile(fontPath, std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
  if (font.empty()) {
    std::fprintf(stderr, "Cannot read the font %s\n", fontPath);
    return 1;
  }
  std::filesystem::create_directories(folder / "bitmaps");
  std::filesystem::create_directories(folder / "icons");

  bool ok = WriteFile(folder / "bitmaps" / "104.bmp", Artwork::EncodeRle8Bitmap(Artwork::TitlePicture(font)));
  for (const int id : Artwork::kTabIconIds)
    ok = ok && Artwork::WritePng(Artwork::TabIcon(id), (folder / "icons" / (std::to_string(id) + ".png")).c_str());
  ok = ok && Artwork::WritePng(Artwork::ProgramIcon(128), (folder / "icons" / "100.png").c_str());
  ok = ok && Artwork::WritePng(Artwork::ProgramIcon(32), (folder / "icons" / "103.png").c_str());

  const std::filesystem::path installer = folder.parent_path() / "pluvo";
  std::filesystem::create_directories(installer / "bitmaps");
  std::filesystem::create_directories(installer / "rcdata");
  ok = ok && WriteFile(installer / "bitmaps" / "102.bmp", Artwork::EncodeRle8Bitmap(Artwork::WizardPicture()));
  ok = ok && Artwork::WritePng(Artwork::ProgramIcon(128), (installer / "rcdata" / "113.png").c_str());
  if (!ok) {
    std::fprintf(stderr, "Cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
