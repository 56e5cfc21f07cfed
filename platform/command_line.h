// command_line.h — the program's command-line text, and starting other programs from one.
//
// The programs read their switches from one text, as they were written to: the words after
// the program name, joined by blanks. On this platform the text is rebuilt from argv[1..]
// (BuildCommandLine): arguments joined by one blank; an argument that is empty or holds white
// space or a double quote is wrapped in double quotes, a quote inside doubled (""). The word
// after /kill (or -kill) is always wrapped: the parser reads that path from a double quote to
// the next one, so every path arrives whole, with blanks, quotes or neither.
//
// ParseCommandLine reads the stored text word by word as a formatted stream reads strings
// (white space separates, no quoting) and hands each word to a parser: words that begin with
// "-" or "/" go to OnOption without that character, the others to OnArgument. The stream is
// passed on so a handler may consume further input.
//
// SplitCommandText splits a command text by the rules a Windows program applies to its own
// command line (double quotes group, backslashes escape quotes only), and StartProcess starts
// such a text with posix_spawn: never through a shell, so no text can change what is run
// beyond the program and its arguments. QuoteCommandArgument writes one argument in double quotes so
// that SplitCommandText gives it back unchanged ("/a b" stays "/a b", a quote becomes \").
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace Application {

class ICommandLineParser {
 public:
  virtual ~ICommandLineParser() = default;
  virtual void OnOption(const std::string& option, std::istream& rest) = 0;
  virtual void OnArgument(const std::string& word, std::istream& rest) = 0;
};

std::string BuildCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::string text);
const std::string& GetCommandLine();
void ParseCommandLine(ICommandLineParser& parser);

}  // namespace Application

namespace Platform {

std::vector<std::string> SplitCommandText(std::string_view text);
std::string QuoteCommandArgument(std::string_view argument);

// Starts the program named by the first word of `command` (a path; PATH is searched when it
// holds no slash) with the other words as arguments. Returns the child's id, or nothing when
// the text is empty or the program could not be started (errno tells why).
std::optional<pid_t> StartProcess(const std::string& command);

}  // namespace Platform
