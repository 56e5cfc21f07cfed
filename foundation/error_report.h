// error_report.h — the text a user is asked to send when something went wrong.
//
// Provides:
//   ProductTitle()            string 1, a blank and the version: "Pluvo Screen Saver 2.0.6"
//   ReportHeader(title)       "PR: <title>\r\nDX: 0.0" (there is no DirectX here: version 0)
//   BuildErrorReport(header, error)
//                             the header, a blank line, the error's text, a blank line, then
//                             "OS: ", "MB: " and "ST: " lines; every line ends with "\r\n"
//   OsDescription()           "%d.%d (%d) %s %s" from uname: major and minor of the kernel
//                             release, its third number, the system name and the whole release
//   MemoryDescription()       free and total physical memory from sysinfo: "201M/511M"
//   ModuleBaseText()          the program's load address, eight hexadecimal digits at least
//   LastErrorPath()           $XDG_CACHE_HOME/pluvo/last-error.txt (~/.cache when unset)
//   WriteLastError(report)    that file, replaced whole (temporary file, then rename), with
//                             line ends "\n"; false when it cannot be written
//   WithUnixLineEnds(text)    "\r\n" turned into "\n", for terminals, files and text widgets
//
// Nothing here needs a display or windowing library.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/errors.h"

struct utsname;

namespace ErrorReport {

inline constexpr char kVersion[] = "2.0.6";

std::string ProductTitle();
std::string ReportHeader(const std::string& title);
std::string BuildErrorReport(const std::string& header, const VerboseError& error);

std::string OsDescription();
std::string OsDescriptionOf(const utsname& system);
std::string MemoryDescription();
std::string MemoryDescriptionOf(uint64_t availableBytes, uint64_t totalBytes);
std::string ModuleBaseText();

std::string LastErrorPath();
bool WriteLastError(const std::string& report);
std::string WithUnixLineEnds(const std::string& text);

}  // namespace ErrorReport
