// resources.cpp — lookups in the recorded resource module.
#include "foundation/resources.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace Resources {
namespace {

const Module* gInstance = nullptr;
// Grows by doubling in GetString and keeps the larger size for later lookups.
size_t gStringCapacity = 256;

struct ParsedLine {
  bool ok = false;
  uint16_t id = 0;
  std::string text;
  std::string problem;
};

ParsedLine ParseLine(std::string_view line) {
  ParsedLine parsed;
  // A trailing CR is dropped so that tables with CRLF line ends parse the same as LF ones.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    parsed.problem = "no tab between id and text";
    return parsed;
  }
  unsigned id = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + tab, id);
  // The whole span before the tab must be digits. An empty id, a sign, a trailing space or a value
  // above 65535 is rejected.
  if (error != std::errc() || end != line.data() + tab || tab == 0 || id > 0xFFFF) {
    parsed.problem = "the id is not a number from 0 to 65535";
    return parsed;
  }
  parsed.id = static_cast<uint16_t>(id);
  for (size_t i = tab + 1; i < line.size(); ++i) {
    if (line[i] != '\\') {
      parsed.text += line[i];
      continue;
    }
    // A backslash at the very end of the line reads as the escape '\0', which falls to the default
    // case and is reported. For example "12\tA\\nB" gives id 12 with the text "A", newline, "B".
    const char escaped = i + 1 < line.size() ? line[++i] : '\0';
    switch (escaped) {
      case 'n': parsed.text += '\n'; break;
      case 't': parsed.text += '\t'; break;
      case '\\': parsed.text += '\\'; break;
      default:
        parsed.problem = "unknown escape \\" + std::string(1, escaped);
        return parsed;
    }
  }
  parsed.ok = true;
  return parsed;
}

template <typename Visit>
void ForEachLine(std::string_view table, Visit visit) {
  size_t number = 0;
  while (!table.empty()) {
    const size_t newline = table.find('\n');
    const std::string_view line = table.substr(0, newline);
    table.remove_prefix(newline == std::string_view::npos ? table.size() : newline + 1);
    // The count includes blank and comment lines, so reported numbers match the table's real
    // lines.
    ++number;
    if (line.empty() || line == "\r" || line.front() == '#') continue;  // blank or comment
    visit(number, ParseLine(line));
  }
}

// The texts of the current module's table, parsed once per table.
const std::map<uint16_t, std::string>& Strings() {
  static std::string_view parsedTable;
  static bool parsed = false;
  static std::map<uint16_t, std::string> strings;
  const std::string_view table = gInstance != nullptr ? gInstance->stringTable : std::string_view();
  // The cache is keyed on the table's address and length, so switching to another module's table
  // re-parses it. Lines with problems are skipped, and for a repeated id the later line wins.
  if (!parsed || table.data() != parsedTable.data() || table.size() != parsedTable.size()) {
    strings.clear();
    ForEachLine(table, [](size_t, ParsedLine line) {
      if (line.ok) strings[line.id] = std::move(line.text);
    });
    parsedTable = table;
    parsed = true;
  }
  return strings;
}

// Stands in for loading a string into a buffer of `capacity` characters: copies at most
// capacity - 1 of them and returns the count; 0 means there is no such string.
size_t LoadString(uint16_t id, char* buffer, size_t capacity) {
  const auto& strings = Strings();
  const auto found = strings.find(id);
  if (found == strings.end()) return 0;
  // A found string is cut to capacity - 1 characters so the terminating NUL fits.
  const size_t count = std::min(found->second.size(), capacity - 1);
  std::memcpy(buffer, found->second.data(), count);
  buffer[count] = '\0';
  return count;
}

std::string Decimal(uint16_t id) { return std::to_string(id); }

}  // namespace

ResourceNotFoundError::ResourceNotFoundError(uint16_t id)
    : Error("Resource not found, resource id: " + Decimal(id) + ".") {}

ResourceNotFoundError::ResourceNotFoundError(std::string_view name)
    : Error("Resource not found, resource id: " + std::string(name) + ".") {}

StringNotFoundError::StringNotFoundError(uint16_t id)
    : ResourceNotFoundError(Message{}, "String resource not found. Requested ID: " + Decimal(id)) {}

void SetInstance(const Module* module) { gInstance = module; }
const Module* GetInstance() { return gInstance; }

const Entry* Find(std::string_view kind, std::string_view key) {
  if (gInstance == nullptr) return nullptr;
  for (const Entry& entry : gInstance->entries) {
    // The first entry matching both kind and key wins, by linear search.
    if (entry.kind == kind && entry.key == key) return &entry;
  }
  return nullptr;
}

DataHandle FindData(std::string_view name) {
  const Entry* entry = Find("rcdata", name);
  if (entry == nullptr) throw ResourceNotFoundError(name);
  return entry;
}

DataHandle FindData(uint16_t id) {
  const Entry* entry = Find("rcdata", Decimal(id));
  if (entry == nullptr) throw ResourceNotFoundError(id);
  return entry;
}

size_t GetDataSize(uint16_t id) { return FindData(id)->size; }
size_t GetDataSize(std::string_view name) { return FindData(name)->size; }
const uint8_t* GetData(uint16_t id) { return FindData(id)->bytes; }
const uint8_t* GetData(std::string_view name) { return FindData(name)->bytes; }

const Entry* FindBitmap(uint16_t id) { return Find("bitmaps", Decimal(id)); }
const Entry* FindBitmap(std::string_view name) { return Find("bitmaps", name); }

std::string GetString(uint16_t id) {
  for (;;) {
    const auto buffer = std::make_unique<char[]>(gStringCapacity);
    const size_t length = LoadString(id, buffer.get(), gStringCapacity);
    // An id whose text is empty also gives 0 here and so throws as not found.
    if (length == 0) throw StringNotFoundError(id);
    // A full buffer may hold a cut string, so the capacity is doubled and the lookup repeated. A
    // 300-character text first copies 255 of them, then is read whole with 512.
    if (length == gStringCapacity - 1) {  // the text may have been cut
      gStringCapacity *= 2;
      continue;
    }
    return std::string(buffer.get(), length);
  }
}

size_t GetStringCapacity() { return gStringCapacity; }

std::string CheckStringTable(std::string_view table) {
  std::string problems;
  std::map<uint16_t, size_t> seen;
  ForEachLine(table, [&](size_t number, const ParsedLine& parsed) {
    std::string problem = parsed.problem;
    // `seen` keeps the first line of each id, which a repeat reports.
    if (parsed.ok && !seen.emplace(parsed.id, number).second) {
      problem = "id " + Decimal(parsed.id) + " repeats line " + std::to_string(seen[parsed.id]);
    }
    // An empty text is checked last, so its message replaces a repeat message on the same line.
    if (parsed.ok && parsed.text.empty()) problem = "empty text";
    if (!problem.empty()) problems += "line " + std::to_string(number) + ": " + problem + "\n";
  });
  return problems;
}

std::string GetModulePath() {
  std::vector<char> path(PATH_MAX);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    // readlink adds no NUL and silently cuts a path that fills the buffer, so a result as long as
    // the buffer is retried at twice the size.
    if (static_cast<size_t>(length) < path.size()) return std::string(path.data(), length);
    path.resize(path.size() * 2);
  }
}

}  // namespace Resources
