// lightning_sound_manager_interface.h — what the lightning asks of the thunder.
//
// Provides ILightningSoundManager: PlayThunder(pan) sounds one clap, panned from -1 (the left
// edge of the strike area) to +1 (its right edge). The lightning controller holds it as a plain
// pointer that may be empty; the saver owns the object (LightningSoundManager).
#pragma once

class ILightningSoundManager {
 public:
  virtual ~ILightningSoundManager() = default;
  virtual void PlayThunder(float pan) = 0;
};
