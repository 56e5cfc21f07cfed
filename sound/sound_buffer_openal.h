// sound_buffer_openal.h — Sound::SoundBuffer: one clip played by OpenAL Soft.
//
// A clip plays as two OpenAL sources, one per output side. Each source plays a stereo buffer
// that carries the clip's channel for that side (the one channel of a mono clip, or the left or
// right channel of a stereo clip) and silence on the other, with direct channels on, so the
// mixer copies it to its loudspeaker at exactly the source's gain: no panning law, spatialiser
// or down-mix of OpenAL's own comes in. Each side's gain is the volume's decibels plus, on the
// far side of the pan, the pan's decibels (SideAttenuations), exactly.
//
//   Play / PlayLooping   AL_LOOPING off / on, then both sources start together (alSourcePlayv)
//                        unless they are playing already: a sounding clip goes on
//   Stop                 both pause together; the position is kept, as Play continues from it
//   SetVolume, SetPan    the two gains, changed together (deferred updates)
//   SetFrequency         AL_PITCH = requested rate / the clip's rate, on both together
//   SetPosition          byte offset in the clip's own layout, as a frame offset on both
// Both sources always run in step: every change that could move one and not the other is made
// while they are paused, or batched into one mixer update.
// Lacks: hardware buffer placement (the static flag is accepted and has no effect).
// Every failing OpenAL call raises DX5::Error with the AL error code. Needs a current context
// with AL_SOFT_direct_channels and AL_SOFT_deferred_updates (audio_device_openal.cpp checks).
#pragma once

#include <AL/al.h>

#include <array>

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

  // The state both sources share (AL_INITIAL, AL_PLAYING, AL_PAUSED, AL_STOPPED).
  ALint State() const;
  // The sources of the left and the right side, for tests that look at the mixer.
  const std::array<ALuint, 2>& Sources() const { return sources_; }

 private:
  void StartUnlessPlaying(bool looping);
  void ApplyGains();

  std::array<ALuint, 2> buffers_{};
  std::array<ALuint, 2> sources_{};
  int rate_;
  int channels_;
  int32_t volume_ = 0;  // hundredths of a decibel
  int32_t pan_ = 0;
};

}  // namespace Sound
