// random.h — the process-wide random source.
//
// One generator for the whole process with the classic range 0..32767 (RAND_MAX 32767), so
// that every (R * n) >> 15 draw of the simulation gives 0..n-1 exactly as intended. The C
// library's rand() has a far larger range on this platform and must never be used.
//
//   state = state * 214013 + 2531011 (mod 2^32); result = (state >> 16) & 0x7FFF
//
// Seed it once at start with the time in seconds (SeedRandomFromTime); tests seed it with a
// fixed value. Not thread-safe: the programs are single-threaded.
#pragma once

#include <cstdint>

namespace Random {

inline constexpr int kRandMax = 32767;

void Seed(uint32_t seed);
void SeedFromTime();
int Next();                 // 0..kRandMax
uint32_t State();           // for tests and reproducible runs

// A uniform integer in 0..n-1 drawn as (R * n) >> 15.
inline int Uniform(int n) { return static_cast<int>((static_cast<int64_t>(Next()) * n) >> 15); }

}  // namespace Random
