/*
 * Holds the program's switch text in one static string, rebuilt from argv by BuildCommandLine or
 * set directly, and feeds it word by word to a parser. The Platform half is separate:
 * SplitCommandText and QuoteCommandArgument are inverse rules for one argument, and StartProcess
 * splits a text with those rules and spawns it without a shell.
 */
#include "platform/command_line.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sstream>

extern char** environ;

namespace Application {
namespace {
// A function-local static is built on first use, so SetCommandLine works even during other static
// initialisation.
std::string& StoredCommandLine() {
  static std::string text;
  return text;
}

bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\n\r\v\f\"") != std::string_view::npos;
}

// The switches whose value the parser reads only from a double quote.
bool TakesQuotedValue(std::string_view argument) { return argument == "/kill" || argument == "-kill"; }
}  // namespace

std::string BuildCommandLine(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    std::string_view argument = argv[i];
    // The i > 1 test keeps argv[0] out: it is never part of the text.
    if (NeedsQuotes(argument) || (i > 1 && TakesQuotedValue(argv[i - 1]))) {
      text += '"';
      // Doubles each quote: a"b becomes "a""b".
      for (const char c : argument) text += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
      text += '"';
    } else {
      text += argument;
    }
  }
  return text;
}

void SetCommandLine(std::string text) { StoredCommandLine() = std::move(text); }

const std::string& GetCommandLine() { return StoredCommandLine(); }

void ParseCommandLine(ICommandLineParser& parser) {
  std::istringstream stream(StoredCommandLine());
  std::string word;
  while (stream >> word) {
    // Words from operator>> are never empty, so word[0] is always present.
    if (word[0] == '-' || word[0] == '/') {
      parser.OnOption(word.substr(1), stream);
    } else {
      parser.OnArgument(word, stream);
    }
  }
}

}  // namespace Application

namespace Platform {

std::vector<std::string> SplitCommandText(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    // Set before the quote test, so "" yields one empty word rather than none.
    inWord = true;
    if (c == '\\') {
      size_t backslashes = 0;
      while (i < text.size() && text[i] == '\\') {
        ++backslashes;
        ++i;
      }
      // With a\\"b, two backslashes give one, and the quote then opens quoting; with a\"b, one
      // backslash gives a literal quote.
      if (i < text.size() && text[i] == '"') {
        // 2n backslashes and a quote: n backslashes, the quote toggles; 2n+1: a literal quote.
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
          ++i;
        }
      } else {
        // Backslashes not followed by a quote are kept as they are.
        word.append(backslashes, '\\');
      }
      continue;
    }
    if (c == '"') {
      // Only inside quotes does "" mean a quote; outside, the two marks open and then close
      // quoting.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        word += '"';  // "" inside quotes is one literal quote
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    word += c;
    ++i;
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string QuoteCommandArgument(std::string_view argument) {
  // Backslashes double only before a quote (an escaped one or the closing one).
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A backslash run is doubled only before a quote, plus one to escape that quote: a\"b becomes
    // a\\\"b.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

std::optional<pid_t> StartProcess(const std::string& command) {
  std::vector<std::string> words = SplitCommandText(command);
  if (words.empty()) {
    errno = EINVAL;
    return std::nullopt;
  }
  std::vector<char*> argv;
  // argv points into the strings held in words, which must outlive the spawn call.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp returns its error number rather than setting errno, so the number is copied into
  // errno.
  const int result = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (result != 0) {
    errno = result;
    return std::nullopt;
  }
  return child;
}

}  // namespace Platform
