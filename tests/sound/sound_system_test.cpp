/*
 * Tests the sound system and the thunder manager against the recording device. It checks whether
 * clips are decoded into device buffers or replaced by silent ones, which buffers the thunder
 * loads, the calls each strike makes and how the clap order is shuffled. SetUp clears the journal
 * and the buffer list and reinitialises sound, so buffer numbers start at 0 in each test.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/random.h"
#include "sound/lightning_sound_manager.h"
#include "sound/sound_system.h"
#include "tests/sound/recording_audio_device.h"

namespace {

using RecordingAudio::Journal;

class SoundSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    RecordingAudio::Clear();
    Sound::InitializeSound();
  }
};

TEST_F(SoundSystemTest, WithSoundOffEveryClipIsSilentAndNothingIsDecoded) {
  Sound::GetSoundSystem().SetEnabled(false);
  for (int id = 136; id <= 143; ++id) {
    auto clip = Sound::GetSoundSystem().CreateSoundBuffer(id, Sound::BufferCaps::kStatic);
    EXPECT_NE(dynamic_cast<Sound::SilentSoundBuffer*>(clip.get()), nullptr) << id;
  }
  LightningSoundManager thunder;
  thunder.PlayThunder(0.5f);
  // The list stays empty only if no clip reached the device, neither the rain ids nor the thunder
  // claps.
  EXPECT_TRUE(RecordingAudio::Buffers().empty()) << "a clip was decoded";
}

TEST_F(SoundSystemTest, WithSoundOnClipsAreDecodedIntoDeviceBuffers) {
  Sound::GetSoundSystem().SetEnabled(true);
  ASSERT_TRUE(Sound::GetSoundSystem().IsEnabled());
  auto rain = Sound::GetSoundSystem().CreateSoundBuffer(136, 0x82);
  ASSERT_EQ(RecordingAudio::Buffers().size(), 1u);
  EXPECT_EQ(RecordingAudio::Buffers()[0].bytes, 888832u);
  EXPECT_EQ(RecordingAudio::Buffers()[0].channels, 2);
  EXPECT_EQ(RecordingAudio::Buffers()[0].caps, 0x82u);
}

TEST_F(SoundSystemTest, ThunderLoadsTheSevenClapsInOrderWithPanAndVolumeControls) {
  LightningSoundManager thunder;
  // Byte counts of the seven decoded claps, in creation order; that order fixes buffer numbers 0
  // to 6.
  const size_t expectedBytes[] = {246272, 242944, 136800, 189472, 182768, 129520, 138608};
  ASSERT_EQ(RecordingAudio::Buffers().size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(RecordingAudio::Buffers()[i].bytes, expectedBytes[i]);
    EXPECT_EQ(RecordingAudio::Buffers()[i].caps, 0xC2u);
  }
}

TEST_F(SoundSystemTest, FourteenStrikesPlayEachClapTwiceInTwoCompleteRounds) {
  Random::Seed(1234);
  LightningSoundManager thunder;
  thunder.SetThunderVolume(0.7f);
  std::vector<int> played;
  for (int strike = 0; strike < 14; ++strike) {
    Journal().clear();
    // Pans step by sevenths from -1: strike 3 gives 3/7 - 1 ≈ -0.571.
    const float pan = strike / 7.0f - 1.0f;
    thunder.PlayThunder(pan);
    // Pan and volume are set on the clap before it starts.
    ASSERT_EQ(Journal().size(), 3u);
    EXPECT_EQ(Journal()[0].what, "SetPan");
    EXPECT_FLOAT_EQ(Journal()[0].value, pan);
    EXPECT_EQ(Journal()[1].what, "SetVolume");
    EXPECT_FLOAT_EQ(Journal()[1].value, 0.7f);
    EXPECT_EQ(Journal()[2].what, "Play");
    EXPECT_EQ(Journal()[0].buffer, Journal()[2].buffer);
    played.push_back(Journal()[2].buffer);
  }
  for (int round = 0; round < 2; ++round) {
    // Seven strikes whose set is {0..6} means each clap was played exactly once in that round.
    const std::set<int> claps(played.begin() + 7 * round, played.begin() + 7 * round + 7);
    EXPECT_EQ(claps, (std::set<int>{0, 1, 2, 3, 4, 5, 6})) << "round " << round;
  }
  EXPECT_NE(std::vector<int>(played.begin(), played.begin() + 7),
            std::vector<int>(played.begin() + 7, played.end()))
      << "the second round was not reshuffled";
}

TEST_F(SoundSystemTest, TheShuffleDependsOnTheSharedGenerator) {
  std::set<std::vector<int>> orders;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    // Cleared for each seed so the new manager's claps are numbered 0 to 6 again.
    RecordingAudio::Clear();
    Random::Seed(seed);
    LightningSoundManager thunder;
    std::vector<int> order;
    for (int strike = 0; strike < 7; ++strike) {
      Journal().clear();
      thunder.PlayThunder(0);
      // A strike's last call is Play, so its buffer is the clap that was played.
      order.push_back(Journal().back().buffer);
    }
    orders.insert(order);
  }
  // More than four distinct orders from eight seeds shows that the order follows the shared
  // generator's seed.
  EXPECT_GT(orders.size(), 4u);
}

}  // namespace
