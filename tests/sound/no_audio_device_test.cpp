// Runs with OpenAL Soft pointed at a backend that does not exist, as on a machine without any
// audio output.
#include <gtest/gtest.h>

#include "sound/lightning_sound_manager.h"
#include "sound/sound_system.h"

namespace {

TEST(NoAudioDevice, SoundStaysOffAndEveryClipIsSilent) {
  EXPECT_FALSE(Sound::IsAudioAvailable());
  Sound::InitializeSound();
  EXPECT_FALSE(Sound::GetSoundSystem().IsEnabled());
  Sound::GetSoundSystem().SetEnabled(true);
  EXPECT_FALSE(Sound::GetSoundSystem().IsEnabled());

  auto rain = Sound::GetSoundSystem().CreateSoundBuffer(136, 0x82);
  EXPECT_NE(dynamic_cast<Sound::SilentSoundBuffer*>(rain.get()), nullptr);
  rain->PlayLooping();
  rain->SetVolume(0.5f);
  LightningSoundManager thunder;
  thunder.SetThunderVolume(0.8f);
  for (int i = 0; i < 10; ++i) thunder.PlayThunder(0.3f);
}

}  // namespace
