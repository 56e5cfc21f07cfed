// xdg_places.h — the folders of the desktop a program installs into, from the XDG variables.
//
//   Home()             $HOME, else the account's home folder
//   DataHome()         $XDG_DATA_HOME, else ~/.local/share
//   SystemPrefix()     the parent of the first $XDG_DATA_DIRS entry that is a "share" folder
//                      (/usr/local for "/usr/local/share:/usr/share"), else /usr/local
//   DesktopFolder()    XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop
//   TempFolder()       $TMPDIR, else /tmp
//   FindInPath(name)   the first executable "name" along $PATH, or empty
//
// Relative values of the variables are ignored, as the XDG base-directory rules say. Nothing
// is created here.
#pragma once

#include <string>

namespace Places {

std::string Home();
std::string DataHome();
std::string SystemPrefix();
std::string DesktopFolder();
std::string TempFolder();
std::string FindInPath(const std::string& name);

}  // namespace Places
