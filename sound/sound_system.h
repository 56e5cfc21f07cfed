// sound_system.h — the process-wide sound system.
//
// Provides:
//   Sound::InitializeSound   creates the sound system, replacing an earlier one; it is enabled
//                            when an audio device exists
//   Sound::GetSoundSystem    the sound system (initialised on first use if nobody did)
//   Sound::IsAudioAvailable  whether the audio device exists or can be opened now
//   Sound::SoundSystem       SetEnabled / IsEnabled, and CreateSoundBuffer: a clip decoded into
//                            a platform buffer when enabled, a SilentSoundBuffer (nothing
//                            decoded) when not. Clips by id are the program's RCDATA resources.
//
// The audio device is opened on first request and kept until the process ends. Only a success is
// kept: without a device the next request tries again. Without a device nothing is reported and
// every clip is silent. On this platform the device is not bound to a window.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/sound_buffer.h"

namespace Sound {

class SoundSystem {
 public:
  explicit SoundSystem(bool enabled) : enabled_(enabled) {}

  bool IsEnabled() const { return enabled_; }
  // Switching on takes effect only when an audio device exists.
  void SetEnabled(bool enabled);

  // Owned by the caller. caps: BufferCaps flags.
  std::unique_ptr<ISoundBuffer> CreateSoundBuffer(int resourceId, uint32_t caps);

 private:
  bool enabled_;
};

void InitializeSound();
SoundSystem& GetSoundSystem();
bool IsAudioAvailable();

}  // namespace Sound
