/*
 * Checks how the rain loop's volume follows the drop system's density ramp, with the recording
 * device journaling every buffer call. ClockedRain runs the real ramp on a clock the test sets,
 * and each StepAt notifies the listeners, among them the DropSystemSound under test. SetUp clears
 * the journal and reinitialises sound before every test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "rain/drop_system.h"
#include "sound/drop_system_sound.h"
#include "sound/sound_system.h"
#include "tests/sound/recording_audio_device.h"

namespace {

using RecordingAudio::Journal;

// Every drawer call does nothing and returns zero, so no water surface takes part.
struct NoWater final : IDrawer {
  int AddDirtyRect(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  uint8_t HeightAt(int32_t, int32_t) override { return 0; }
  int32_t PlaceTemplate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*,
                        int32_t*) override { return 0; }
  int32_t BlendTemplate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*,
                        int32_t*) override { return 0; }
};

struct RainOptions final : IDropSystemOptions {
  int32_t density = 25;
  bool gradual = true;
  int32_t GetDensity() override { return density; }
  int32_t GetWindX() override { return 0; }
  int32_t GetWindY() override { return 0; }
  int32_t GetMinDropRadius() override { return 3; }
  int32_t GetDropRadiusSpread() override { return 7; }
  bool IsDensityGradual() override { return gradual; }
  int32_t GetSpeed() override { return 30; }
};

// The real density ramp on a clock the test moves; the listeners are told as after a step.
class ClockedRain final : public DropSystem {
 public:
  ClockedRain(IDrawer& drawer, int32_t density, bool gradual) : DropSystem(64, 64, drawer, 0) {
    RainOptions options;
    options.density = density;
    options.gradual = gradual;
    ApplyOptions(options);
  }
  // Overriding the clock lets StepAt fix the time the ramp reads, so the steps are exact and the
  // test never waits.
  uint32_t Clock() override { return now; }
  void StepAt(uint32_t ms) {
    now = ms;
    NotifyListeners(*this);
  }
  uint32_t now = 0;
};

class DropSystemSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    RecordingAudio::Clear();
    Sound::InitializeSound();
  }
  double LastVolume() const {
    // Walks from the newest call back; NAN when no volume was ever set, which fails any
    // EXPECT_FLOAT_EQ against it.
    for (auto it = Journal().rbegin(); it != Journal().rend(); ++it)
      if (it->what == "SetVolume") return it->value;
    return NAN;
  }
  NoWater water;
};

TEST_F(DropSystemSoundTest, GradualRainSwellsWithTheDensity) {
  ClockedRain rain(water, 25, /*gradual=*/true);
  DropSystemSound sound(rain, 0.8f);
  ASSERT_EQ(RecordingAudio::Buffers().size(), 1u);
  EXPECT_EQ(RecordingAudio::Buffers()[0].bytes, 888832u);
  EXPECT_EQ(RecordingAudio::Buffers()[0].caps, 0x82u);
  ASSERT_GE(Journal().size(), 2u);
  EXPECT_EQ(Journal()[0].what, "SetVolume");
  EXPECT_EQ(Journal()[0].value, 0.0);  // silent before it starts
  EXPECT_EQ(Journal()[1].what, "PlayLooping");

  // With density 25 the table expects 0.8 × whole seconds / 25, capped at 0.8: 5000 and 5999 ms
  // both give 0.8 × 5 / 25 = 0.16.
  const struct { uint32_t ms; float volume; } steps[] = {
      {999, 0.0f}, {1000, 0.032f}, {5000, 0.16f}, {5999, 0.16f}, {24000, 0.768f},
      {25000, 0.8f}, {90000, 0.8f},
  };
  for (const auto& s : steps) {
    rain.StepAt(s.ms);
    EXPECT_FLOAT_EQ(LastVolume(), s.volume) << s.ms << " ms";
  }
  // The loop is never stopped or restarted while the ramp runs; only volume changes and the one
  // looping start reach the buffer.
  for (const auto& call : Journal()) EXPECT_TRUE(call.what == "SetVolume" || call.what == "PlayLooping");
}

TEST_F(DropSystemSoundTest, SteadyRainPlaysAtTheRainVolumeFromTheStart) {
  ClockedRain rain(water, 25, /*gradual=*/false);
  DropSystemSound sound(rain, 0.5f);
  ASSERT_GE(Journal().size(), 2u);
  // Without a gradual density, the first volume set is already the full rain volume.
  EXPECT_FLOAT_EQ(Journal()[0].value, 0.5f);
  rain.StepAt(33);
  EXPECT_FLOAT_EQ(LastVolume(), 0.5f);
}

TEST_F(DropSystemSoundTest, NoRainAtAllIsSilence) {
  ClockedRain rain(water, 0, /*gradual=*/false);
  DropSystemSound sound(rain, 0.8f);
  rain.StepAt(33);
  // Compared as attenuation, so any volume that maps to silence passes, not only exactly zero.
  EXPECT_EQ(Sound::VolumeToAttenuation(static_cast<float>(LastVolume())), Sound::kSilentAttenuation);
}

}  // namespace
