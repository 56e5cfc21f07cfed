// command_line_parser.h — the screen saver's switches and the run mode they select.
//
//   /s /S            SaverMode
//   /p N  /P N       PreviewMode in window N (decimal, atoi rules)
//   /c... /C...      SettingsMode; /c:N gives owner N (the two first characters are dropped)
//   /uninstall       UninstallMode
//   /kill "path"     KillMode; the path is read up to the closing quote, blanks included;
//                    "" inside it is one quote
// "-" may stand for "/". Every recognised switch overwrites the mode, so the last one wins;
// with none the mode is SettingsMode with no owner. Anything else is ignored.
//
// The screen-saver host of the desktop asks for a preview with "-window-id 0xID"; that is
// PreviewMode in window ID (ParseWindowId; 0 when it is not an id).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_line.h"

enum RunMode : int32_t {
  SaverMode = 0,
  PreviewMode = 1,
  SettingsMode = 2,
  UninstallMode = 3,
  KillMode = 4,
};

class CommandLineParser : public Application::ICommandLineParser {
 public:
  void OnOption(const std::string& option, std::istream& rest) override;
  void OnArgument(const std::string& word, std::istream& rest) override;

  RunMode GetMode() const { return mode_; }
  int32_t GetParentWindow() const { return parentWindow_; }
  const std::string& GetVictimPath() const { return victimPath_; }

 private:
  RunMode mode_ = SettingsMode;
  int32_t parentWindow_ = 0;
  std::string victimPath_;
};

// A window id as the hosts write it, on the command line and in XSCREENSAVER_WINDOW:
// hexadecimal after "0x", otherwise decimal ("0755" is 755). The whole text must be the id,
// with no sign, and fit 32 bits; anything else is nothing.
std::optional<uint32_t> ParseWindowId(std::string_view text);
