/*
 * Checks the pure conversions from volume and pan to hundredths of a decibel, and from hundredths
 * of a decibel to amplitude gain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sound/sound_buffer.h"

namespace {

TEST(SoundLevels, VolumeFollowsTheDecibelCurve) {
  // The cases fall on a straight line from 0 at volume 1 to -4000 near 0: 0.8 gives -(0.2 × 4000)
  // = -800. Zero, negative and NaN volumes give -10000, silence; infinity clamps to 0.
  const struct { float volume; int32_t hundredths; } cases[] = {
      {1.0f, 0}, {0.8f, -800}, {0.5f, -2000}, {0.0f, -10000}, {-0.3f, -10000},
      {1e-6f, -4000}, {0.3f, -2800}, {std::numeric_limits<float>::quiet_NaN(), -10000},
      {std::numeric_limits<float>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Sound::VolumeToAttenuation(c.volume), c.hundredths) << c.volume;
}

TEST(SoundLevels, PanIsHundredthsOfADecibelOnTheFarSide) {
  // The expected values are pan × 10000, clamped to ±10000: 0.3 gives 3000.
  const struct { float pan; int32_t hundredths; } cases[] = {
      {-1.0f, -10000}, {0.25f, 2500}, {0.0f, 0}, {1.0f, 10000}, {-3.0f, -10000}, {0.3f, 3000}, {-0.7f, -7000},
      {std::numeric_limits<float>::infinity(), 10000},
  };
  for (const auto& c : cases) EXPECT_EQ(Sound::PanToAttenuation(c.pan), c.hundredths) << c.pan;
}

TEST(SoundLevels, AttenuationBecomesAmplitude) {
  EXPECT_FLOAT_EQ(Sound::AttenuationToGain(0), 1.0f);
  EXPECT_NEAR(Sound::AttenuationToGain(-800), 0.398107f, 1e-6);   // 0.8 -> -8 dB
  EXPECT_NEAR(Sound::AttenuationToGain(-2000), 0.1f, 1e-7);       // 0.5 -> -20 dB
  EXPECT_NEAR(Sound::AttenuationToGain(-4000), 0.01f, 1e-8);      // just above 0 -> -40 dB
  EXPECT_EQ(Sound::AttenuationToGain(-10000), 0.0f);              // silence, not -100 dB
}

}  // namespace
