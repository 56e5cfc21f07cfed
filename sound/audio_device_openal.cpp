// The audio device over OpenAL Soft: the default output device with one context made current
// for the whole process. No device (alcOpenDevice returns null) means no audio; so does an
// OpenAL without the two extensions the exact levels need (sound_buffer_openal.h).
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "sound/audio_device.h"
#include "sound/sound_buffer_openal.h"

namespace Sound {

namespace {

class OpenAlAudioDevice final : public IAudioDevice {
 public:
  OpenAlAudioDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ~OpenAlAudioDevice() override {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  std::unique_ptr<ISoundBuffer> CreateBuffer(const PcmClip& clip, uint32_t caps) override {
    return std::make_unique<SoundBuffer>(clip, caps);
  }

 private:
  ALCdevice* device_;
  ALCcontext* context_;
};

}  // namespace

std::unique_ptr<IAudioDevice> OpenPlatformAudioDevice() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return nullptr;
  // Nothing between the buffers and the loudspeakers may change a level: no limiter (it lowers
  // loud passages) and no head-related filtering (it colours and moves the sides).
  const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE ||
      !alIsExtensionPresent("AL_SOFT_direct_channels") || !alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    alcMakeContextCurrent(nullptr);
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlAudioDevice>(device, context);
}

}  // namespace Sound
