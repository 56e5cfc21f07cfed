// restart_period.h — how long the rain runs before it starts afresh.
//
//   RestartPeriodMs(seconds, minutes)   seconds * 1000 + minutes * 60000 in milliseconds, as
//                                       an int32 that wraps (two's complement) for stored
//                                       values too large for it, never undefined behaviour
//
// The stored minutes and seconds are taken as they are, out of range or not; the period is
// only ever added to a wrapping uint32 tick count. A period of 0 restarts on every frame.
#pragma once

#include <cstdint>

constexpr int32_t RestartPeriodMs(int32_t seconds, int32_t minutes) {
  const int64_t period = int64_t(seconds) * 1000 + int64_t(minutes) * 60000;
  return int32_t(uint32_t(uint64_t(period)));
}
