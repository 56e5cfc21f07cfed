/*
 * Turns the screen saver's switches into a run mode, a parent window and, for /kill, a path.
 * OnOption gets each switch together with the stream after it and reads the switch's argument from
 * that stream. The /p and /c numbers are read leniently through DecimalPrefix, while "-window-id"
 * goes through ParseWindowId, which accepts the whole text only if it is an id.
 */
#include "saver/command_line_parser.h"

#include <charconv>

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
  // Negating in unsigned arithmetic keeps signs right: "-5" gives 0u - 5 = 0xFFFFFFFB, which casts
  // back to -5; digits past 32 bits wrap instead of overflowing.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

std::optional<uint32_t> ParseWindowId(std::string_view text) {
  const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hexadecimal) text.remove_prefix(2);
  uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, hexadecimal ? 16 : 10);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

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
    // A handle that is not a valid id gives window 0.
    parentWindow_ = static_cast<int32_t>(ParseWindowId(handle).value_or(0));
  } else if (!s.empty() && (s[0] == 'c' || s[0] == 'C')) {
    mode_ = SettingsMode;
    // "/c:1234" arrives as "c:1234", and substr(2) leaves "1234"; a bare "c" or "c:" gives owner
    // 0.
    parentWindow_ = DecimalPrefix(s.size() > 2 ? s.substr(2) : std::string());
  } else if (s == "uninstall") {
    mode_ = UninstallMode;
  } else if (s == "kill") {
    mode_ = KillMode;
    victimPath_.clear();
    char c = 0;
    // The path must open with a quote, or it stays empty. noskipws keeps blanks inside it, and
    // skipws is put back for whatever follows.
    if (rest >> c && c == '"') {
      rest >> std::noskipws;
      while (rest >> c) {
        if (c == '"') {
          // Example: "a""b" reads as a"b; a lone quote ends the path.
          if (rest.peek() != '"') break;
          rest.get();  // "" stands for a quote inside the path
        }
        victimPath_ += c;
      }
      rest >> std::skipws;
    }
  }
}

void CommandLineParser::OnArgument(const std::string&, std::istream&) {}
