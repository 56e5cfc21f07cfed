#include "sound/sound_buffer_openal.h"

#include <cmath>
#include <numbers>

#include "foundation/errors.h"

namespace Sound {

namespace {

void ThrowOnAlError() {
  if (const ALenum error = alGetError(); error != AL_NO_ERROR) throw DX5::Error(error);
}

ALenum FormatOf(const PcmClip& clip) {
  if (clip.channels == 1) return AL_FORMAT_MONO8;
  if (clip.channels == 2) return AL_FORMAT_STEREO8;
  throw BasicError("The sound clip has " + std::to_string(clip.channels) +
                   " channels; only mono and stereo clips can be played");
}

// The direction (x, z) of a source one unit from the listener that places a mono clip with the
// given decibel balance: 0 straight ahead, -10000 hard left, +10000 hard right.
void PanDirection(int32_t panAttenuation, float& x, float& z) {
  // Equal-power panning between two speakers at +-45 degrees gives the quieter side
  // tan(45 deg - |azimuth|) of the louder one: azimuth = 45 deg - atan(quieter). That angle is
  // doubled, so that silence on one side puts the source at +-90 degrees, hard over, where
  // OpenAL Soft feeds only the other side.
  const float quieter = AttenuationToGain(-std::abs(panAttenuation));
  const float azimuth = std::copysign(
      std::numbers::pi_v<float> / 2 * (1.0f - std::atan(quieter) * 4 / std::numbers::pi_v<float>),
      static_cast<float>(panAttenuation));
  x = std::sin(azimuth);
  z = -std::cos(azimuth);
}

}  // namespace

SoundBuffer::SoundBuffer(const PcmClip& clip, uint32_t caps) : rate_(clip.rate) {
  (void)caps;  // every control is always available here; the flags only matter to other mixers
  alGetError();
  const ALenum format = FormatOf(clip);
  alGenBuffers(1, &buffer_);
  ThrowOnAlError();
  alBufferData(buffer_, format, clip.samples.data(), static_cast<ALsizei>(clip.samples.size()),
               clip.rate);
  if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer_);
    throw DX5::Error(error);
  }
  alGenSources(1, &source_);
  if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer_);
    throw DX5::Error(error);
  }
  // Pan and volume are ours alone: no distance attenuation, positions relative to the listener.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
  alSource3f(source_, AL_POSITION, 0.0f, 0.0f, -1.0f);
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
  if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
    alDeleteSources(1, &source_);
    alDeleteBuffers(1, &buffer_);
    throw DX5::Error(error);
  }
}

SoundBuffer::~SoundBuffer() {
  alSourceStop(source_);
  alDeleteSources(1, &source_);
  alDeleteBuffers(1, &buffer_);
  alGetError();
}

ALint SoundBuffer::State() const {
  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state;
}

void SoundBuffer::StartUnlessPlaying(bool looping) {
  alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  if (State() != AL_PLAYING) alSourcePlay(source_);
  ThrowOnAlError();
}

void SoundBuffer::Play() { StartUnlessPlaying(false); }
void SoundBuffer::PlayLooping() { StartUnlessPlaying(true); }

void SoundBuffer::Stop() {
  alSourcePause(source_);
  ThrowOnAlError();
}

void SoundBuffer::SetPan(float pan) {
  float x = 0, z = -1;
  PanDirection(PanToAttenuation(pan), x, z);
  alSource3f(source_, AL_POSITION, x, 0.0f, z);
  ThrowOnAlError();
}

void SoundBuffer::SetVolume(float volume) {
  alSourcef(source_, AL_GAIN, AttenuationToGain(VolumeToAttenuation(volume)));
  ThrowOnAlError();
}

void SoundBuffer::SetFrequency(int32_t samplesPerSecond) {
  alSourcef(source_, AL_PITCH, static_cast<float>(samplesPerSecond) / static_cast<float>(rate_));
  ThrowOnAlError();
}

void SoundBuffer::SetPosition(int32_t byteOffset) {
  alSourcei(source_, AL_BYTE_OFFSET, byteOffset);
  ThrowOnAlError();
}

}  // namespace Sound
