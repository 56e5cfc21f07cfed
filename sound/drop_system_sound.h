// drop_system_sound.h — the rain loop, as loud as the rain is dense.
//
// Provides DropSystemSound: plays clip 136 in an endless loop from construction to destruction
// and, after every step of the drop system it listens to, sets its volume to
//   current density * rain volume / target density
// so gradual rain swells from silence to the rain volume. A target density of 0 gives NaN,
// which the clip treats as silence. It attaches itself to the drop system when constructed and
// never detaches: it must be destroyed before the drop system.
#pragma once

#include <memory>

#include "rain/drop_system.h"
#include "sound/sound_buffer.h"

class DropSystemSound final : public DropSystemListener {
 public:
  static constexpr int kClipId = 136;

  DropSystemSound(IDropSystem& dropSystem, float rainVolume);
  void Update(IDropSystem& dropSystem) override;

 private:
  void ApplyVolume();

  float rainVolume_;
  IDropSystem* dropSystem_;
  std::unique_ptr<Sound::ISoundBuffer> rainClip_;
};
