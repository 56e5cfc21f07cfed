/*
 * Reads, checks, scales and holds the drop tuning table. ParseDropParameters walks the resource
 * text line by line, matches each name against kFields and writes the value through that entry's
 * member pointer. ScaleDropParameters reads the same table's flags to pick which entries to
 * multiply. SupplyDropParameters stores the authored copy, SetUpDropParameters scales it into the
 * copy in use, and DropParametersInUse reads that copy, so these calls must run in that order.
 * Every failure is thrown as a DropParametersError.
 */
#include "rain/drop_parameters.h"

#include <charconv>
#include <initializer_list>
#include <cmath>
#include <optional>

namespace {

using P = DropParameters;

// The parser finds names only here and the scaler reads only these flags, so an entry left out
// here could neither be set from text nor scaled.
constexpr std::array<DropParameterField, 21> kFields = {{
    {"Unused0", &P::Unused0, false},
    {"Unused1", &P::Unused1, false},
    {"Unused2", &P::Unused2, false},
    {"TrackSpeed", &P::TrackSpeed, true},
    {"ReferenceRadius", &P::ReferenceRadius, false},
    {"StartChanceA", &P::StartChanceA, false},
    {"StartChanceB", &P::StartChanceB, false},
    {"DriftChance", &P::DriftChance, false},
    {"SpeedA", &P::SpeedA, true},
    {"SpeedSpreadA", &P::SpeedSpreadA, true},
    {"SpeedB", &P::SpeedB, true},
    {"SpeedSpreadB", &P::SpeedSpreadB, true},
    {"DriftSpeed", &P::DriftSpeed, true},
    {"DriftSpread", &P::DriftSpread, true},
    {"SlideAcceleration", &P::SlideAcceleration, true},
    {"SideSpeed", &P::SideSpeed, true},
    {"DriftSteps", &P::DriftSteps, false},
    {"MergeDivisor", &P::MergeDivisor, false},
    {"StickRadius", &P::StickRadius, true},
    {"GrowthRate", &P::GrowthRate, true},
    {"LossRate", &P::LossRate, true},
}};

// Carriage returns count as blank, so text with CRLF line ends parses like text with plain
// newlines.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Joins the parts of a message (appending, which also keeps GCC 12's -Wrestrict false alarm
// about literal + string away).
std::string Text(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

[[noreturn]] void Fail(int line, const std::string& reason) {
  throw DropParametersError(Text({"Drop parameters, line ", std::to_string(line), ": ", reason}));
}

// ScaleDropParameters divides by ReferenceRadius. Parsing, supplying and scaling all pass through
// this check, so a table with a zero divisor is never stored.
void CheckUsable(const DropParameters& p) {
  if (p.ReferenceRadius <= 0) throw DropParametersError("Drop parameters: ReferenceRadius must be positive");
  if (p.MergeDivisor <= 0) throw DropParametersError("Drop parameters: MergeDivisor must be positive");
}

std::optional<DropParameters> g_supplied;
std::optional<DropParameters> g_inUse;

}  // namespace

const std::array<DropParameterField, 21>& DropParameterFields() { return kFields; }

DropParameters ParseDropParameters(std::string_view text) {
  DropParameters p;
  std::array<bool, kFields.size()> seen{};
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // When the last line has no newline, it runs to the end of the text, and text becomes empty,
    // which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A '#' anywhere cuts the rest of the line, so "SpeedA 12 # fast" becomes "SpeedA 12".
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;

    const size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) Fail(lineNumber, "expected a name and a value");
    const std::string_view name = line.substr(0, gap);
    const std::string_view value = Trim(line.substr(gap));

    size_t index = 0;
    while (index < kFields.size() && kFields[index].name != name) ++index;
    if (index == kFields.size()) Fail(lineNumber, Text({"unknown parameter \"", name, "\""}));
    if (seen[index]) Fail(lineNumber, Text({"\"", name, "\" is given twice"}));

    int32_t number = 0;
    // from_chars takes an optional minus sign but no plus sign. It must also use up the whole
    // value: "12x" reads 12 but leaves rest short of the end, so it fails as not a whole number.
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc::result_out_of_range)
      Fail(lineNumber, Text({"value of \"", name, "\" does not fit 32 bits"}));
    if (error != std::errc() || rest != value.data() + value.size())
      Fail(lineNumber, Text({"value of \"", name, "\" is not a whole number"}));
    p.*kFields[index].member = number;
    seen[index] = true;
  }
  // Entries whose names start with "Unused" may be left out and keep 0; every other name must have
  // appeared.
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (!seen[i] && !kFields[i].name.starts_with("Unused"))
      throw DropParametersError(Text({"Drop parameters: \"", kFields[i].name, "\" is missing"}));
  }
  CheckUsable(p);
  return p;
}

DropParameters ScaleDropParameters(const DropParameters& authored, int32_t growthCap) {
  CheckUsable(authored);
  // k keeps its fraction in long double. With ReferenceRadius 16 and a cap of 8, k is 0.5, so a
  // SpeedA of 25 becomes 12 and -25 becomes -12, because trunc rounds toward zero.
  const long double k = static_cast<long double>(growthCap) / authored.ReferenceRadius;
  DropParameters scaled = authored;
  for (const DropParameterField& field : kFields) {
    if (field.scaled) scaled.*field.member = static_cast<int32_t>(std::trunc(authored.*field.member * k));
  }
  return scaled;
}

void SupplyDropParameters(const DropParameters& authored) {
  CheckUsable(authored);
  g_supplied = authored;
}

void SetUpDropParameters(int32_t growthCap) {
  if (!g_supplied) throw DropParametersError("Drop parameters: set up before they were supplied");
  g_inUse = ScaleDropParameters(*g_supplied, growthCap);
}

const DropParameters& DropParametersInUse() {
  if (!g_inUse) throw DropParametersError("Drop parameters: used before their set-up");
  return *g_inUse;
}
