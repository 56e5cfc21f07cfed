// tick_clock.h — the system's millisecond tick counter.
//
// Milliseconds of CLOCK_MONOTONIC as an unsigned 32-bit value that wraps after about 49.7
// days, like the tick counter the timing logic was written for: compare ticks by signed
// difference, never by magnitude.
#pragma once

#include <cstdint>

uint32_t GetTickCount();
