// write_package_files FOLDER SAVER ICON — the files the Debian package ships that the
// installation module makes for an installation, written into FOLDER:
//   pluvo-screen-saver.desktop   the screen-saver hosts' entry for the saver installed at SAVER,
//                                with the icon ICON (a theme name or a path)
//   Veltrane.url                 the program folder's internet shortcut to the maker's site
// so the package and the installer put out the same files.
#include <cstdio>
#include <fstream>
#include <string>

#include "installer/installation.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: write_package_files FOLDER SAVER ICON\n");
    return 2;
  }
  const std::string folder = argv[1];
  Installer::SetStringBase(1100);
  const std::string entryPath = folder + "/pluvo-screen-saver.desktop";
  std::ofstream entry(entryPath, std::ios::binary | std::ios::trunc);
  entry << Installer::FormatDesktopEntry(Installer::ScreenSaverEntry(argv[2], argv[3]));
  entry.close();
  if (!entry) {
    std::fprintf(stderr, "write_package_files: cannot write %s\n", entryPath.c_str());
    return 1;
  }
  Installer::WriteInternetShortcut(folder + "/Veltrane.url", Installer::kWebSiteAddress);
  std::ifstream written(folder + "/Veltrane.url");
  if (!written) {
    std::fprintf(stderr, "write_package_files: cannot write %s/Veltrane.url\n", folder.c_str());
    return 1;
  }
  return 0;
}
