// sound_buffer.h — a playable clip, and the level mappings every sound output shares.
//
// Provides:
//   Sound::ISoundBuffer       a clip in memory that can be played once or looped, panned,
//                             attenuated, retuned and repositioned
//   Sound::SilentSoundBuffer  the clip used when there is no audio device or sound is off: every
//                             operation does nothing, so callers never test whether sound is on
//   Sound::VolumeToAttenuation  volume 0..1 -> hundredths of a decibel: linear in decibels from
//                             0 at 1.0 down to -4000 just above 0; 0, below 0 or NaN -> -10000
//   Sound::PanToAttenuation   pan -1..+1 -> hundredths of a decibel on the far side, -10000..+10000
//   Sound::SideAttenuations   volume and pan in hundredths of a decibel -> the attenuation of
//                             each output side: the volume on both, plus the pan's on the far
//                             side only (a positive pan lowers the left), at least -10000
//   Sound::AttenuationToGain  hundredths of a decibel -> linear amplitude factor (-10000 -> 0)
//
// Capability flags say which controls a buffer needs; the values are those of the stored
// configuration of the clips (kStatic | kControlVolume for the rain, plus kControlPan for thunder).
#pragma once

#include <cstdint>

namespace Sound {

namespace BufferCaps {
inline constexpr uint32_t kControlPan = 0x40;
inline constexpr uint32_t kControlVolume = 0x80;
inline constexpr uint32_t kStatic = 0x02;
}  // namespace BufferCaps

inline constexpr int32_t kSilentAttenuation = -10000;

int32_t VolumeToAttenuation(float volume);
int32_t PanToAttenuation(float pan);
float AttenuationToGain(int32_t hundredthsOfDecibel);

struct SideAttenuation {
  int32_t left, right;  // hundredths of a decibel
};
SideAttenuation SideAttenuations(int32_t volume, int32_t pan);

class ISoundBuffer {
 public:
  virtual ~ISoundBuffer() = default;
  // Starts playing once from the current position; a clip that is still sounding goes on.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void PlayLooping() = 0;
  virtual void SetPan(float pan) = 0;        // -1 full left, 0 centre, +1 full right
  virtual void SetVolume(float volume) = 0;  // 0 silent, 1 full volume
  virtual void SetFrequency(int32_t samplesPerSecond) = 0;
  virtual void SetPosition(int32_t byteOffset) = 0;
};

class SilentSoundBuffer final : public ISoundBuffer {
 public:
  void Play() override {}
  void Stop() override {}
  void PlayLooping() override {}
  void SetPan(float) override {}
  void SetVolume(float) override {}
  void SetFrequency(int32_t) override {}
  void SetPosition(int32_t) override {}
};

}  // namespace Sound
