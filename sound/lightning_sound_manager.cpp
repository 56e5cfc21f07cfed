#include "sound/lightning_sound_manager.h"

#include <utility>

#include "platform/random.h"
#include "sound/sound_system.h"

LightningSoundManager::LightningSoundManager() {
  constexpr uint32_t kCaps =
      Sound::BufferCaps::kStatic | Sound::BufferCaps::kControlPan | Sound::BufferCaps::kControlVolume;
  for (int i = 0; i < kClipCount; ++i)
    clips_[i] = Sound::GetSoundSystem().CreateSoundBuffer(kFirstClipId + i, kCaps);
  Reshuffle();
}

// The classic random shuffle: each position from the second on swaps with one drawn from the
// positions up to and including itself, R mod (i + 1).
void LightningSoundManager::Reshuffle() {
  for (int i = 0; i < kClipCount; ++i) playOrder_[i] = clips_[i].get();
  for (int i = 1; i < kClipCount; ++i) std::swap(playOrder_[i], playOrder_[Random::Next() % (i + 1)]);
  next_ = 0;
}

void LightningSoundManager::PlayThunder(float pan) {
  Sound::ISoundBuffer* clap = playOrder_[next_];
  clap->SetPan(pan);
  clap->SetVolume(volume_);
  clap->Play();
  if (++next_ == playOrder_.size()) Reshuffle();
}
