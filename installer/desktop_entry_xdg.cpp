/*
 * Builds the text of a desktop entry and of an xscreensaver settings file. FormatDesktopEntry
 * quotes each exec argument with QuoteExecArgument, joins them with spaces, then escapes that line
 * like every other string value. SelectXScreenSaverProgram rewrites the settings so that their
 * programs: resource holds the given command as its last entry, with mode and selected pointing at
 * it.
 */
#include "installer/desktop_entry_xdg.h"

#include <sstream>

namespace Installer {
namespace {

// A value of type string: backslash, line breaks and tabs escaped; a leading blank as \s.
std::string EscapeString(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == ' ' && i == 0) out += "\\s";
    else out += c;
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The label of a programs: entry ("-" for disabled and "visual:" may stand before it).
std::string_view LabelOf(std::string_view entry) {
  entry = Trim(entry);
  if (!entry.empty() && entry.front() == '-') entry = Trim(entry.substr(1));
  const size_t colon = entry.find(':');
  const size_t quote = entry.find('"');
  // A colon counts as the prefix only before the first quote, so in - visual: "Rain" cmd the label
  // is Rain, while in "A:B" cmd it stays A:B; no quote, or no closing quote, gives an empty label.
  if (colon != std::string_view::npos && (quote == std::string_view::npos || colon < quote)) {
    entry = Trim(entry.substr(colon + 1));
  }
  if (entry.empty() || entry.front() != '"') return {};
  const size_t end = entry.find('"', 1);
  return end == std::string_view::npos ? std::string_view() : entry.substr(1, end - 1);
}

// A value in the resource file: backslashes doubled (a line break cannot be written).
std::string EscapeResource(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c != '\n') out += c;
  }
  return out;
}

}  // namespace

std::string QuoteExecArgument(std::string_view argument) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  // Quotes are added only for an empty argument or one with a reserved character, and inside them
  // " ` $ and backslash get a backslash; % is always doubled, so a b% gives "a b%%" and x$y gives
  // "x\$y".
  const bool needsQuotes = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (needsQuotes) quoted += '"';
  for (const char c : argument) {
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
  }
  if (needsQuotes) quoted += '"';
  return quoted;
}

std::string FormatDesktopEntry(const DesktopEntry& entry) {
  std::string exec;
  for (const std::string& argument : entry.exec) {
    if (!exec.empty()) exec += ' ';
    // The two layers of escaping stack: the argument C:\d becomes "C:\\d" here and "C:\\\\d" on
    // the Exec line.
    exec += QuoteExecArgument(argument);
  }
  std::ostringstream out;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Version=1.0\n"
      << "Name=" << EscapeString(entry.name) << "\n";
  if (!entry.comment.empty()) out << "Comment=" << EscapeString(entry.comment) << "\n";
  if (!entry.tryExec.empty()) out << "TryExec=" << EscapeString(entry.tryExec) << "\n";
  // The quoting above comes first, then the escapes of a string value.
  out << "Exec=" << EscapeString(exec) << "\n";
  if (!entry.workingDirectory.empty()) out << "Path=" << EscapeString(entry.workingDirectory) << "\n";
  if (!entry.icon.empty()) out << "Icon=" << EscapeString(entry.icon) << "\n";
  if (!entry.categories.empty()) out << "Categories=" << EscapeString(entry.categories) << "\n";
  if (!entry.onlyShowIn.empty()) out << "OnlyShowIn=" << EscapeString(entry.onlyShowIn) << "\n";
  if (entry.noDisplay) out << "NoDisplay=true\n";
  out << "Terminal=false\n";
  return out.str();
}

std::string ShellQuote(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string SelectXScreenSaverProgram(std::string_view settings, std::string_view label,
                                      std::string_view command) {
  // Split into lines, joining the lines of "programs:" (continued by a trailing backslash).
  std::vector<std::string> lines;
  std::vector<std::string> programs;
  size_t programsLine = std::string::npos;
  std::istringstream in{std::string(settings)};
  std::string line;
  while (std::getline(in, line)) {
    // Only the first line starting with programs: is taken apart; later ones stay ordinary lines.
    if (programsLine == std::string::npos && line.rfind("programs:", 0) == 0) {
      std::string value = line.substr(9);
      // A trailing backslash joins the next line, which is consumed here and so is not kept among
      // the other lines.
      while (!value.empty() && value.back() == '\\' && std::getline(in, line)) {
        value.pop_back();
        value += line;
      }
      // Entries are separated by the two characters \n.
      for (size_t start = 0;;) {
        const size_t end = value.find("\\n", start);
        const std::string_view entry = Trim(std::string_view(value).substr(start, end - start));
        if (!entry.empty()) programs.emplace_back(entry);
        if (end == std::string::npos) break;
        start = end + 2;
      }
      // An empty slot marks where the rebuilt block goes, so the resource keeps its place in the
      // file.
      programsLine = lines.size();
      lines.emplace_back();
      continue;
    }
    lines.push_back(line);
  }
  // Entries with the same label are dropped and the new one is appended, so selected is its index:
  // of three entries with one matching, the new one is number 2.
  std::erase_if(programs, [&](const std::string& entry) { return LabelOf(entry) == label; });
  programs.push_back("\"" + EscapeResource(label) + "\"\t" + EscapeResource(command));
  const size_t selected = programs.size() - 1;

  // Each entry ends in a literal \n, and all but the last also get a backslash-newline
  // continuation; the final newline is removed because joining adds one per line.
  std::string block = "programs:\t\t\t\t\t\t\t      \\\n";
  for (size_t i = 0; i < programs.size(); ++i) {
    block += "\t\t" + programs[i] + "\t\t\t    \\n" + (i + 1 < programs.size() ? "\\\n" : "\n");
  }
  block.pop_back();
  if (programsLine == std::string::npos) {
    programsLine = lines.size();
    lines.emplace_back();
  }
  lines[programsLine] = block;

  bool haveMode = false, haveSelected = false;
  for (std::string& text : lines) {
    // Existing mode: and selected: lines are rewritten in place; missing ones are put before all
    // other lines.
    if (text.rfind("mode:", 0) == 0) {
      text = "mode:\t\tone";
      haveMode = true;
    } else if (text.rfind("selected:", 0) == 0) {
      text = "selected:\t" + std::to_string(selected);
      haveSelected = true;
    }
  }
  std::string out;
  if (!haveMode) out += "mode:\t\tone\n";
  if (!haveSelected) out += "selected:\t" + std::to_string(selected) + "\n";
  for (const std::string& text : lines) out += text + "\n";
  return out;
}

}  // namespace Installer
