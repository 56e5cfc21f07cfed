#include "platform/random.h"

#include <ctime>

namespace Random {
namespace {
uint32_t g_state = 1;  // the C library's generator also starts as if seeded with 1
}

void Seed(uint32_t seed) { g_state = seed; }

void SeedFromTime() { Seed(static_cast<uint32_t>(std::time(nullptr))); }

int Next() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

uint32_t State() { return g_state; }

}  // namespace Random
