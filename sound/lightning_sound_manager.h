// lightning_sound_manager.h — the seven thunder claps.
//
// Provides LightningSoundManager: loads the claps (clips 137..143, panned and attenuated) from
// the sound system and plays one per PlayThunder, in a shuffled order in which no clap repeats
// before all seven have sounded. The shuffle draws from the process-wide Random source.
// SetThunderVolume sets the volume of the following claps (1.0 until set). With sound off the
// claps are silent buffers and everything works the same.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "sound/lightning_sound_manager_interface.h"
#include "sound/sound_buffer.h"

class LightningSoundManager final : public ILightningSoundManager {
 public:
  static constexpr int kFirstClipId = 137;
  static constexpr int kClipCount = 7;

  LightningSoundManager();
  void SetThunderVolume(float volume) { volume_ = volume; }
  void PlayThunder(float pan) override;

 private:
  void Reshuffle();

  std::array<std::unique_ptr<Sound::ISoundBuffer>, kClipCount> clips_;
  std::array<Sound::ISoundBuffer*, kClipCount> playOrder_{};
  std::size_t next_ = 0;
  float volume_ = 1.0f;
};
