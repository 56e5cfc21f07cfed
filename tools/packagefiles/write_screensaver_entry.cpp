// write_screensaver_entry SAVER ICON OUTPUT — the screen-saver hosts' desktop entry for the saver
// installed at SAVER with the icon ICON (a theme name or a path), written to OUTPUT.
#include <cstdio>
#include <fstream>

#include "installer/installation.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: write_screensaver_entry SAVER ICON OUTPUT\n");
    return 2;
  }
  Installer::SetStringBase(1100);
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << Installer::FormatDesktopEntry(Installer::ScreenSaverEntry(argv[1], argv[2]));
  out.close();
  if (!out) {
    std::fprintf(stderr, "write_screensaver_entry: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
