// The audio device over OpenAL Soft: the default output device with one context made current
// for the whole process. No device (alcOpenDevice returns null) means no audio.
#include <AL/al.h>
#include <AL/alc.h>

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
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlAudioDevice>(device, context);
}

}  // namespace Sound
