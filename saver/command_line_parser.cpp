#include "saver/command_line_parser.h"

#include <cstdlib>

namespace {

// atoi without its undefined behaviour on overflow: the value wraps to 32 bits instead.
int32_t DecimalPrefix(const std::string& text) {
  size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// The host's window ids are written in hexadecimal ("0x1a00007") or in decimal.
int32_t WindowId(const std::string& text) {
  return static_cast<int32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

}  // namespace

void CommandLineParser::OnOption(const std::string& s, std::istream& rest) {
  if (s == "s" || s == "S") mode_ = SaverMode;
  if (s == "p" || s == "P") {
    mode_ = PreviewMode;
    std::string handle;
    rest >> handle;
    parentWindow_ = DecimalPrefix(handle);
  } else if (s == "window-id") {
    mode_ = PreviewMode;
    std::string handle;
    rest >> handle;
    parentWindow_ = WindowId(handle);
  } else if (!s.empty() && (s[0] == 'c' || s[0] == 'C')) {
    mode_ = SettingsMode;
    parentWindow_ = DecimalPrefix(s.size() > 2 ? s.substr(2) : std::string());
  } else if (s == "uninstall") {
    mode_ = UninstallMode;
  } else if (s == "kill") {
    mode_ = KillMode;
    victimPath_.clear();
    char c = 0;
    if (rest >> c && c == '"') {
      rest >> std::noskipws;
      while (rest >> c && c != '"') victimPath_ += c;
      rest >> std::skipws;
    }
  }
}

void CommandLineParser::OnArgument(const std::string&, std::istream&) {}
