// Runs against OpenAL Soft's null output (ALSOFT_DRIVERS=null): a real mixer that plays in real
// time without a sound card.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "sound/audio_device.h"
#include "sound/sound_buffer_openal.h"
#include "sound/sound_system.h"

namespace {

using namespace std::chrono_literals;

// The mixer runs on its own thread and falls behind on a loaded machine, so the tests wait for
// what it must do, up to a deadline far beyond any normal delay, instead of sleeping a guess.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds deadline = 5s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// True when the condition holds at every look over the whole period.
template <class Condition>
bool Throughout(Condition condition, std::chrono::milliseconds period) {
  const auto end = std::chrono::steady_clock::now() + period;
  while (std::chrono::steady_clock::now() < end) {
    if (!condition()) return false;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

class OpenAlBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    Sound::InitializeSound();
    ASSERT_TRUE(Sound::IsAudioAvailable()) << "the null output should always open";
    Sound::GetSoundSystem().SetEnabled(true);
    buffer = Sound::GetSoundSystem().CreateSoundBuffer(139, 0xC2);
    clap = dynamic_cast<Sound::SoundBuffer*>(buffer.get());
    ASSERT_NE(clap, nullptr);
  }
  // The gain of each side (left, right), and one side's play position.
  std::array<float, 2> Gains() const {
    std::array<float, 2> gains{-1, -1};
    for (int side = 0; side < 2; ++side) alGetSourcef(clap->Sources()[side], AL_GAIN, &gains[side]);
    return gains;
  }
  ALint SampleOffset(int side = 0) const {
    ALint offset = -1;
    alGetSourcei(clap->Sources()[side], AL_SAMPLE_OFFSET, &offset);
    return offset;
  }
  std::unique_ptr<Sound::ISoundBuffer> buffer;
  Sound::SoundBuffer* clap = nullptr;
};

TEST_F(OpenAlBufferTest, PlayDoesNotRestartAClipThatIsStillSounding) {
  clap->Play();
  EXPECT_TRUE(Eventually([&] { return SampleOffset() > 22050 / 10; })) << "the mixer plays the clip on";
  ASSERT_EQ(clap->State(), AL_PLAYING);
  const ALint before = SampleOffset();
  ASSERT_GT(before, 22050 / 10);
  clap->SetPan(-0.5f);
  clap->SetVolume(0.5f);
  clap->Play();
  EXPECT_EQ(clap->State(), AL_PLAYING);
  EXPECT_GE(SampleOffset(), before);
  EXPECT_NEAR(Gains()[0], 0.1f, 1e-6) << "the new volume applies to the running clap";
  EXPECT_NEAR(Gains()[1], 0.1f * 0.00316228f, 1e-8) << "and so does the new pan";
}

TEST_F(OpenAlBufferTest, StopKeepsThePositionAndLoopingRunsOn) {
  constexpr ALint kLastTenth = 136800 - 2205;
  clap->SetPosition(kLastTenth);
  clap->PlayLooping();
  EXPECT_TRUE(Eventually([&] { return SampleOffset() < kLastTenth; })) << "the mixer reaches the end";
  EXPECT_EQ(clap->State(), AL_PLAYING) << "a looping clip goes round";
  clap->SetPosition(kLastTenth);  // while playing
  clap->Stop();
  const ALint stoppedAt = SampleOffset();
  EXPECT_EQ(SampleOffset(1), stoppedAt) << "the two sides are out of step";
  EXPECT_GE(stoppedAt, kLastTenth);
  EXPECT_TRUE(Throughout([&] { return SampleOffset() == stoppedAt; }, 100ms));
  EXPECT_EQ(SampleOffset(), stoppedAt);
  clap->SetPosition(kLastTenth);
  clap->Play();  // once, from the new position: it runs out and stops
  EXPECT_TRUE(Eventually([&] { return clap->State() == AL_STOPPED; }));
  EXPECT_EQ(clap->State(), AL_STOPPED);
}

TEST_F(OpenAlBufferTest, FrequencyRetunesThePitch) {
  clap->SetFrequency(44100);
  ALfloat pitch = 0;
  for (ALuint source : clap->Sources()) {
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 2.0f);
  }
}

TEST(OpenAlSoundSystem, SoundOffGivesSilentBuffersEvenWithADevice) {
  Sound::InitializeSound();
  Sound::GetSoundSystem().SetEnabled(false);
  auto rain = Sound::GetSoundSystem().CreateSoundBuffer(136, 0x82);
  EXPECT_NE(dynamic_cast<Sound::SilentSoundBuffer*>(rain.get()), nullptr);
}

}  // namespace
