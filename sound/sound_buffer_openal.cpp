#include "sound/sound_buffer_openal.h"

#define AL_ALEXT_PROTOTYPES  // OpenAL Soft exports its extension functions
#include <AL/alext.h>

#include <string>
#include <vector>

#include "foundation/errors.h"

namespace Sound {

namespace {

constexpr uint8_t kSilence = 0x80;

#ifndef AL_REMIX_UNMATCHED_SOFT
#define AL_REMIX_UNMATCHED_SOFT 0x0002  // AL_SOFT_direct_channels_remix, newer than some headers
#endif

// Direct channels, and where the output has no channel for a side (a mono output), that side
// mixed into the channels it has; an OpenAL Soft without the remix drops it.
ALint DirectChannelsMode() {
  return alIsExtensionPresent("AL_SOFT_direct_channels_remix") ? AL_REMIX_UNMATCHED_SOFT : AL_TRUE;
}

void ThrowOnAlError() {
  if (const ALenum error = alGetError(); error != AL_NO_ERROR) throw DX5::Error(error);
}

// The clip's channel for one side as a stereo buffer that is silent on the other side.
std::vector<uint8_t> SideSamples(const PcmClip& clip, int side) {
  const auto channels = static_cast<size_t>(clip.channels);
  const size_t frames = clip.samples.size() / channels;
  const size_t from = channels == 1 ? 0 : static_cast<size_t>(side);
  std::vector<uint8_t> stereo(frames * 2, kSilence);
  for (size_t i = 0; i < frames; ++i) stereo[i * 2 + static_cast<size_t>(side)] = clip.samples[i * channels + from];
  return stereo;
}

// Makes property changes of both sources take effect in one mixer update.
class Batch {
 public:
  Batch() { alDeferUpdatesSOFT(); }
  ~Batch() { alProcessUpdatesSOFT(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
};

}  // namespace

SoundBuffer::SoundBuffer(const PcmClip& clip, uint32_t caps) : rate_(clip.rate), channels_(clip.channels) {
  (void)caps;  // every control is always available here; the flags only matter to other mixers
  if (clip.channels != 1 && clip.channels != 2)
    throw BasicError("The sound clip has " + std::to_string(clip.channels) +
                     " channels; only mono and stereo clips can be played");
  alGetError();
  try {
    alGenBuffers(2, buffers_.data());
    ThrowOnAlError();
    alGenSources(2, sources_.data());
    ThrowOnAlError();
    const ALint direct = DirectChannelsMode();
    for (int side = 0; side < 2; ++side) {
      const std::vector<uint8_t> samples = SideSamples(clip, side);
      alBufferData(buffers_[side], AL_FORMAT_STEREO8, samples.data(),
                   static_cast<ALsizei>(samples.size()), clip.rate);
      alSourcei(sources_[side], AL_DIRECT_CHANNELS_SOFT, direct);
      // No distance attenuation either: the level is the gain and nothing else.
      alSourcei(sources_[side], AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(sources_[side], AL_ROLLOFF_FACTOR, 0.0f);
      alSourcei(sources_[side], AL_BUFFER, static_cast<ALint>(buffers_[side]));
      ThrowOnAlError();
    }
  } catch (...) {
    // Names never made are 0, and deleting 0 does nothing.
    alDeleteSources(2, sources_.data());
    alDeleteBuffers(2, buffers_.data());
    alGetError();
    throw;
  }
}

SoundBuffer::~SoundBuffer() {
  alSourceStopv(2, sources_.data());
  alDeleteSources(2, sources_.data());
  alDeleteBuffers(2, buffers_.data());
  alGetError();
}

ALint SoundBuffer::State() const {
  ALint state = AL_INITIAL;
  alGetSourcei(sources_[0], AL_SOURCE_STATE, &state);
  return state;
}

void SoundBuffer::StartUnlessPlaying(bool looping) {
  {
    Batch batch;
    for (ALuint source : sources_) alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  }
  if (State() != AL_PLAYING) alSourcePlayv(2, sources_.data());
  ThrowOnAlError();
}

void SoundBuffer::Play() { StartUnlessPlaying(false); }
void SoundBuffer::PlayLooping() { StartUnlessPlaying(true); }

void SoundBuffer::Stop() {
  alSourcePausev(2, sources_.data());
  ThrowOnAlError();
}

void SoundBuffer::ApplyGains() {
  const SideAttenuation sides = SideAttenuations(volume_, pan_);
  {
    Batch batch;
    alSourcef(sources_[0], AL_GAIN, AttenuationToGain(sides.left));
    alSourcef(sources_[1], AL_GAIN, AttenuationToGain(sides.right));
  }
  ThrowOnAlError();
}

void SoundBuffer::SetPan(float pan) {
  pan_ = PanToAttenuation(pan);
  ApplyGains();
}

void SoundBuffer::SetVolume(float volume) {
  volume_ = VolumeToAttenuation(volume);
  ApplyGains();
}

void SoundBuffer::SetFrequency(int32_t samplesPerSecond) {
  {
    Batch batch;
    for (ALuint source : sources_)
      alSourcef(source, AL_PITCH, static_cast<float>(samplesPerSecond) / static_cast<float>(rate_));
  }
  ThrowOnAlError();
}

void SoundBuffer::SetPosition(int32_t byteOffset) {
  // An offset is applied to each source at once, so a playing pair is paused around the change
  // and started again together.
  const bool playing = State() == AL_PLAYING;
  if (playing) alSourcePausev(2, sources_.data());
  for (ALuint source : sources_) alSourcei(source, AL_SAMPLE_OFFSET, byteOffset / channels_);
  if (playing) alSourcePlayv(2, sources_.data());
  ThrowOnAlError();
}

}  // namespace Sound
