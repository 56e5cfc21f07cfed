// audio_device.h — the seam between the sound system and the platform's mixer.
//
// Provides:
//   Sound::IAudioDevice             the opened audio output: turns a decoded clip into a playable
//                                   buffer with the given capability flags (BufferCaps)
//   Sound::OpenPlatformAudioDevice  opens the default output, or returns null when there is none.
//                                   Each platform binding defines it once (audio_device_openal.cpp);
//                                   nothing else in the sound core knows the mixer.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/clip_decoder.h"
#include "sound/sound_buffer.h"

namespace Sound {

class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;
  virtual std::unique_ptr<ISoundBuffer> CreateBuffer(const PcmClip& clip, uint32_t caps) = 0;
};

std::unique_ptr<IAudioDevice> OpenPlatformAudioDevice();

}  // namespace Sound
