// drop_parameters.h — the 21 numbers that tune how a raindrop moves.
//
// Provides:
//   DropParameters            the table, in its fixed order (84 bytes, 21 int32)
//   ParseDropParameters       reads the table from its resource text (below); throws
//                             DropParametersError with the line and the reason on bad input
//   ScaleDropParameters       the copy in use: every speed-like entry times growthCap /
//                             ReferenceRadius, truncated; the others unchanged
//   SupplyDropParameters      hands the process the table as authored (once at start-up)
//   SetUpDropParameters       scales the supplied table for use with a growth cap (8)
//   DropParametersInUse       the scaled table every Drop reads
//
// Resource text: one "Name value" pair per line, '#' starts a comment, blank lines are fine.
// Every named parameter appears exactly once; Unused0..Unused2 may be left out (they are 0).
// ReferenceRadius and MergeDivisor must be positive: one divides the scale, the other the
// distance a merging drop covers per step.
//
// The table in use is a process-wide service, like the random source: it is supplied and set
// up once before the rain starts, and read by every drop. Not thread-safe (single-threaded).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/errors.h"

inline constexpr int32_t kGrowthCap = 8;  // largest radius growing or merging reaches

struct DropParameters {
  int32_t Unused0 = 0;
  int32_t Unused1 = 0;
  int32_t Unused2 = 0;
  int32_t TrackSpeed = 0;          // scaled
  int32_t ReferenceRadius = 0;
  int32_t StartChanceA = 0;
  int32_t StartChanceB = 0;
  int32_t DriftChance = 0;
  int32_t SpeedA = 0;              // scaled
  int32_t SpeedSpreadA = 0;        // scaled
  int32_t SpeedB = 0;              // scaled
  int32_t SpeedSpreadB = 0;        // scaled
  int32_t DriftSpeed = 0;          // scaled
  int32_t DriftSpread = 0;         // scaled
  int32_t SlideAcceleration = 0;   // scaled
  int32_t SideSpeed = 0;           // scaled
  int32_t DriftSteps = 0;
  int32_t MergeDivisor = 0;
  int32_t StickRadius = 0;         // scaled
  int32_t GrowthRate = 0;          // scaled
  int32_t LossRate = 0;            // scaled

  friend bool operator==(const DropParameters&, const DropParameters&) = default;
};
static_assert(sizeof(DropParameters) == 21 * sizeof(int32_t), "21 int32 in table order");

// Name and member of every entry, in table order.
struct DropParameterField {
  std::string_view name;
  int32_t DropParameters::*member;
  bool scaled;
};
const std::array<DropParameterField, 21>& DropParameterFields();

class DropParametersError : public BasicError {
 public:
  using BasicError::BasicError;
};

DropParameters ParseDropParameters(std::string_view text);
DropParameters ScaleDropParameters(const DropParameters& authored, int32_t growthCap);

void SupplyDropParameters(const DropParameters& authored);
// Throws DropParametersError when nothing was supplied.
void SetUpDropParameters(int32_t growthCap);
// Throws DropParametersError before the set-up.
const DropParameters& DropParametersInUse();
