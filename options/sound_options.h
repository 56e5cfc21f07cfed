// sound_options.h — the sound settings.
#pragma once

// Splits the sound settings into a read side, which has the switch and two volumes, and a storage
// side that adds setters and the volume bounds the pages offer.
class ISoundOptions {
 public:
  virtual ~ISoundOptions() = default;
  virtual bool IsSoundEnabled() = 0;
  virtual float GetRainVolume() = 0;       // 0.0 .. 1.0
  virtual float GetLightningVolume() = 0;  // 0.0 .. 1.0
};

class ISoundOptionsStorage : public ISoundOptions {
 public:
  virtual void SetSoundEnabled(bool enabled) = 0;
  virtual void SetRainVolume(float volume) = 0;
  virtual void SetLightningVolume(float volume) = 0;
  virtual float GetMinVolume() = 0;
  virtual float GetMaxVolume() = 0;
};
