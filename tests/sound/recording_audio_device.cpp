/*
 * Implements the journaling audio device. The journal and the list of created buffers are
 * function-local statics shared by every buffer and test, so fixtures call Clear first. Defining
 * Sound::OpenPlatformAudioDevice here makes the sound system open this device instead of a
 * platform one.
 */
#include "tests/sound/recording_audio_device.h"

#include <memory>

#include "sound/audio_device.h"

namespace RecordingAudio {

std::vector<Call>& Journal() {
  static std::vector<Call> calls;
  return calls;
}
std::vector<Created>& Buffers() {
  static std::vector<Created> buffers;
  return buffers;
}
void Clear() {
  Journal().clear();
  Buffers().clear();
}

namespace {

class RecordingBuffer final : public Sound::ISoundBuffer {
 public:
  explicit RecordingBuffer(int index) : index_(index) {}
  void Play() override { Log("Play"); }
  void Stop() override { Log("Stop"); }
  void PlayLooping() override { Log("PlayLooping"); }
  void SetPan(float pan) override { Log("SetPan", pan); }
  void SetVolume(float volume) override { Log("SetVolume", volume); }
  void SetFrequency(int32_t f) override { Log("SetFrequency", f); }
  void SetPosition(int32_t b) override { Log("SetPosition", b); }

 private:
  // Calls that take no argument log 0 as their value.
  void Log(const char* what, double value = 0) { Journal().push_back({index_, what, value}); }
  int index_;
};

class RecordingDevice final : public Sound::IAudioDevice {
 public:
  std::unique_ptr<Sound::ISoundBuffer> CreateBuffer(const Sound::PcmClip& clip, uint32_t caps) override {
    // Records the clip's sample byte count, channels, rate and caps. The buffer's number is its
    // index in this list, so Clear restarts the numbering at 0.
    Buffers().push_back({clip.samples.size(), clip.channels, clip.rate, caps});
    return std::make_unique<RecordingBuffer>(static_cast<int>(Buffers().size()) - 1);
  }
};

}  // namespace
}  // namespace RecordingAudio

std::unique_ptr<Sound::IAudioDevice> Sound::OpenPlatformAudioDevice() {
  return std::make_unique<RecordingAudio::RecordingDevice>();
}
