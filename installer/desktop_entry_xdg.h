// desktop_entry_xdg.h — menu and desktop entries (the XDG .desktop format) and the
// XScreenSaver settings file: the two text formats the installer writes for the desktop.
//
//   FormatDesktopEntry        a [Desktop Entry] group of type Application; every string value
//                             escaped (\s \n \t \r \\), every Exec argument quoted as the format
//                             asks ("...", with \" \` \$ \\ inside, % doubled)
//   QuoteExecArgument         one argument as it stands in Exec=
//   SelectXScreenSaverProgram the text of ~/.xscreensaver with one entry of "programs:" that
//                             runs `command` under `label` (an older entry with that label is
//                             replaced, the others kept in order), "mode: one" and "selected:"
//                             its 0-based index; every other line stays as it was
//   ShellQuote                a word for /bin/sh in single quotes
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Installer {

struct DesktopEntry {
  std::string name;
  std::string comment;
  std::vector<std::string> exec;  // program and arguments
  std::string tryExec;
  std::string workingDirectory;
  std::string icon;
  std::string categories;
  std::string onlyShowIn;  // desktops whose menus list it, each followed by ';'
  bool noDisplay = false;
};

std::string FormatDesktopEntry(const DesktopEntry& entry);
std::string QuoteExecArgument(std::string_view argument);

std::string SelectXScreenSaverProgram(std::string_view settings, std::string_view label,
                                      std::string_view command);
std::string ShellQuote(std::string_view word);

}  // namespace Installer
