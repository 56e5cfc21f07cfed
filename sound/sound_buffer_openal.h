// sound_buffer_openal.h — Sound::SoundBuffer: one clip played by OpenAL Soft.
//
// Implements every ISoundBuffer operation with one OpenAL buffer and one source:
//   Play / PlayLooping   AL_LOOPING off / on, then alSourcePlay unless the source is already
//                        playing (alSourcePlay would restart it; a sounding clip goes on)
//   Stop                 alSourcePause: the position is kept, as Play continues from it
//   SetVolume            AL_GAIN from the decibel curve (VolumeToAttenuation)
//   SetPan               the source's direction from the pan's decibel balance (PanToAttenuation)
//   SetFrequency         AL_PITCH = requested rate / the clip's rate
//   SetPosition          AL_BYTE_OFFSET
// Lacks: hardware buffer placement (the static flag is accepted and has no effect).
// Every failing OpenAL call raises DX5::Error with the AL error code. Needs a current context
// (audio_device_openal.cpp makes one).
#pragma once

#include <AL/al.h>

#include "sound/clip_decoder.h"
#include "sound/sound_buffer.h"

namespace Sound {

class SoundBuffer final : public ISoundBuffer {
 public:
  SoundBuffer(const PcmClip& clip, uint32_t caps);
  ~SoundBuffer() override;
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  void Play() override;
  void Stop() override;
  void PlayLooping() override;
  void SetPan(float pan) override;
  void SetVolume(float volume) override;
  void SetFrequency(int32_t samplesPerSecond) override;
  void SetPosition(int32_t byteOffset) override;

  // The source's state (AL_INITIAL, AL_PLAYING, AL_PAUSED, AL_STOPPED), for callers that wait.
  ALint State() const;
  ALuint Source() const { return source_; }

 private:
  void StartUnlessPlaying(bool looping);

  ALuint buffer_ = 0;
  ALuint source_ = 0;
  int rate_;
};

}  // namespace Sound
