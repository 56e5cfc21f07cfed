/*
 * Keeps the audio device and the sound system in function-local static slots, so each is made on
 * first use and lives until the process ends. The device is opened lazily, and while its slot is
 * still empty every later request tries to open it again. Buffers come from the device when the
 * system is enabled, and are silent ones otherwise.
 */
#include "sound/sound_system.h"

#include "foundation/resources.h"
#include "sound/audio_device.h"
#include "sound/clip_decoder.h"

namespace Sound {

namespace {

std::unique_ptr<IAudioDevice>& AudioDeviceSlot() {
  static std::unique_ptr<IAudioDevice> device;
  return device;
}

std::unique_ptr<SoundSystem>& SoundSystemSlot() {
  static std::unique_ptr<SoundSystem> system;
  return system;
}

IAudioDevice* GetAudioDevice() {
  auto& device = AudioDeviceSlot();
  if (!device) device = OpenPlatformAudioDevice();
  return device.get();
}

}  // namespace

bool IsAudioAvailable() { return GetAudioDevice() != nullptr; }

// Replaces any earlier system; the new one starts enabled only if a device can be opened at this
// moment.
void InitializeSound() { SoundSystemSlot() = std::make_unique<SoundSystem>(IsAudioAvailable()); }

SoundSystem& GetSoundSystem() {
  if (!SoundSystemSlot()) InitializeSound();
  return *SoundSystemSlot();
}

// Switching on also tries to open the device, so without one the system stays off.
void SoundSystem::SetEnabled(bool enabled) { enabled_ = enabled && IsAudioAvailable(); }

std::unique_ptr<ISoundBuffer> SoundSystem::CreateSoundBuffer(int resourceId, uint32_t caps) {
  // Enabled implies an opened device, which is kept; the test is for safety only.
  IAudioDevice* device = enabled_ ? GetAudioDevice() : nullptr;
  if (device == nullptr) return std::make_unique<SilentSoundBuffer>();
  // Resource ids are 16-bit, so the int is narrowed before the lookup.
  const auto id = static_cast<uint16_t>(resourceId);
  return device->CreateBuffer(DecodeClip({Resources::GetData(id), Resources::GetDataSize(id)}), caps);
}

}  // namespace Sound
