// Reads any bytes as the program's arguments (separated by NUL bytes, as argv holds them), then
// drives everything that reads a command line: rebuilding the text from argv, splitting a text
// into words, parsing the switches into a run mode, and reading a window id.
//   - Rebuilding and splitting agree: arguments free of quotes and backslashes come back from
//     the rebuilt text as they went in.
//   - The parser selects a run mode that exists, and a /kill path is a piece of the text.
//   - A window id is read only from the digits of its base, and its value prints back.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "saver/command_line_parser.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ParseAndCheck(const std::string& text) {
  Application::SetCommandLine(text);
  CommandLineParser parser;
  Application::ParseCommandLine(parser);
  Check(parser.GetMode() >= SaverMode && parser.GetMode() <= KillMode);
  Check(text.find(parser.GetVictimPath()) != std::string::npos);
}

void CheckWindowId(const std::string& word) {
  const std::optional<uint32_t> id = ParseWindowId(word);
  if (!id) return;
  const bool hexadecimal = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  std::string digits = hexadecimal ? word.substr(2) : word;
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  char printed[16];
  std::snprintf(printed, sizeof printed, hexadecimal ? "%x" : "%u", *id);
  Check(digits == printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);

  // argv: the program name, then the NUL-separated pieces.
  std::vector<std::string> arguments = {"pluvo-screen-saver"};
  for (size_t start = 0;;) {
    const size_t end = raw.find('\0', start);
    arguments.push_back(raw.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const std::string rebuilt = Application::BuildCommandLine(static_cast<int>(argv.size()), argv.data());

  const std::vector<std::string> words = Platform::SplitCommandText(rebuilt);
  if (raw.find_first_of("\"\\") == std::string::npos) {
    Check(words == std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  }
  ParseAndCheck(rebuilt);

  // The bytes themselves as a text, as a host or a shortcut may write it.
  for (const std::string& word : Platform::SplitCommandText(raw)) CheckWindowId(word);
  CheckWindowId(raw);
  ParseAndCheck(raw.substr(0, raw.find('\0')));
  return 0;
}
