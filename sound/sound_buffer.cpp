#include "sound/sound_buffer.h"

#include <algorithm>
#include <cmath>

namespace Sound {

namespace {
// Rounded, not truncated: a volume of 0.8 held as a float is 0.79999995, and truncating its
// product would give -799 where -800 is meant. Clamped before converting, so no input (NaN,
// infinities, huge values) can overflow.
int32_t ToAttenuationRange(float hundredths) {
  if (std::isnan(hundredths)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(hundredths, -10000.0f, 10000.0f)));
}
}  // namespace

int32_t VolumeToAttenuation(float volume) {
  if (!(volume > 0.0f)) return kSilentAttenuation;  // also NaN, e.g. 0 / 0 density
  return std::min(ToAttenuationRange((1.0f - volume) * -4000.0f), 0);
}

int32_t PanToAttenuation(float pan) { return ToAttenuationRange(pan * 10000.0f); }

SideAttenuation SideAttenuations(int32_t volume, int32_t pan) {
  auto lowered = [&](int32_t by) { return std::max(volume - by, kSilentAttenuation); };
  return {lowered(std::max(pan, 0)), lowered(std::max(-pan, 0))};
}

float AttenuationToGain(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= kSilentAttenuation) return 0.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) / 2000.0f);
}

}  // namespace Sound
