// frame_loop_wait.h — how long the frame loop may sleep after a frame that drew nothing.
//
// FrameLoopWait gives the milliseconds until the earliest of: the next simulation step (one step
// period after the last frame that drew) and every deadline given (the rain's restart, the
// lightning's next change), never more than one period. A step that is due but drew nothing
// (no drops on the glass) is looked at again a quarter period later. Sleeping this long shows
// the same frames as a loop that never sleeps. Ticks are compared by signed 32-bit difference,
// so the answer holds across the wrap of the tick counter.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

inline uint32_t FrameLoopWait(uint32_t now, uint32_t lastDrawnTick, uint32_t period,
                              std::initializer_list<std::optional<uint32_t>> deadlines) {
  const auto until = [now](uint32_t tick) { return static_cast<int32_t>(tick - now); };
  const int32_t untilStep = until(lastDrawnTick + period);
  uint32_t wait = untilStep > 0 ? static_cast<uint32_t>(untilStep) : period / 4;
  for (const std::optional<uint32_t>& deadline : deadlines) {
    if (!deadline) continue;
    const int32_t left = until(*deadline);
    if (left < static_cast<int32_t>(wait)) wait = left > 0 ? static_cast<uint32_t>(left) : 0;
  }
  return wait > period ? period : wait;
}
