/*
 * Sets the rain loop's volume from the drop system's density on construction and again after each
 * step it is notified of.
 */
#include "sound/drop_system_sound.h"

#include "sound/sound_system.h"

DropSystemSound::DropSystemSound(IDropSystem& dropSystem, float rainVolume)
    : rainVolume_(rainVolume),
      dropSystem_(&dropSystem),
      rainClip_(Sound::GetSoundSystem().CreateSoundBuffer(
          kClipId, Sound::BufferCaps::kStatic | Sound::BufferCaps::kControlVolume)) {
  // The level is set before the loop starts, so it never sounds at whatever level the buffer was
  // made with.
  ApplyVolume();
  rainClip_->PlayLooping();
  dropSystem.AttachListener(*this);
}

void DropSystemSound::Update(IDropSystem&) { ApplyVolume(); }

void DropSystemSound::ApplyVolume() {
  const float loudness = dropSystem_->CurrentDensity() * rainVolume_;
  rainClip_->SetVolume(loudness / dropSystem_->Density());
}
