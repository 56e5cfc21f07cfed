// process_start.h — starting a program that lives on by itself.
//
// StartDetached runs argv[0] (searched along PATH when it holds no slash) with the given
// arguments in a session of its own, its input from /dev/null, without a shell: no text can
// change what is run beyond the program and its arguments. The caller never waits for it.
// Returns false when it could not be started (a missing program included).
//
// OpenInDesktop hands a file, folder or address to the desktop's opener, xdg-open, detached;
// a missing opener is no error, as a shell that cannot open something reports nothing.
#pragma once

#include <string>
#include <vector>

namespace Platform {

bool StartDetached(const std::vector<std::string>& argv);
void OpenInDesktop(const std::string& target);

}  // namespace Platform
