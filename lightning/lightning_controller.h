// lightning_controller.h — decides when lightning strikes, how long it shows and how it flickers.
//
// Provides LightningController, a two-state machine driven once per frame by Update:
//   WaitingState     a random pause of min delay + Random x spread seconds; it ends only once the
//                    rain has reached its full density, and then a new bolt strikes at once
//   DisplayingState  the bolt is shown for 250..750 ms, toggled visible and hidden at random
//                    intervals (up to a tenth of the duration), with one thunder clap at the start
// The view and the sound manager are optional: without them strikes are timed but not drawn or
// heard. Ticks are the millisecond clock (GetTickCount), compared by signed 32-bit difference.
// NextChangeTime tells the frame loop when the next Update will change something, so that a loop
// that sleeps between frames can wake for the flicker and the strike, not only for the rain.
// GetTime, Random and CreateLightning are virtual so that tests can run on virtual time.
//
// Also provides LightningColorFromHsv, the conversion that gives the random bolt colours.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "lightning/lightning.h"
#include "lightning/lightning_view.h"
#include "render/surface_records.h"

class IDropSystem;
class ILightningOptions;
class ILightningSoundManager;

// HSV (hue in degrees, saturation and value 0..1) to 0x00BBGGRR, every channel truncated.
int32_t LightningColorFromHsv(float hue, float saturation, float value);

class LightningController {
 public:
  // `strike_area` is (left, bottom, right, top); the saver passes (0, height, width, 0).
  LightningController(const SurfaceRect& strike_area, IDropSystem* drop_system,
                      ILightningOptions* options);
  virtual ~LightningController();
  LightningController(const LightningController&) = delete;
  LightningController& operator=(const LightningController&) = delete;

  // Once per frame, only while lightning is enabled.
  void Update();
  // The tick at which Update next changes the bolt: the end of the pause, the next toggle or the
  // end of the display. None before the first Update, and once a pause has ended but the rain
  // has not reached its full density yet (every frame checks that).
  std::optional<uint32_t> NextChangeTime() const;
  // Stores the view and hands it the current bolt (growing one if there is none yet).
  void SetView(ILightningView* view);
  void SetSoundManager(ILightningSoundManager* sound_manager);
  ILightning* GetLightning();
  void NewLightning();
  bool IsRainAtFullDensity();
  void PlayThunder();

 protected:
  virtual uint32_t GetTime();                        // the tick count, ms
  virtual float Random();                            // 0..1
  virtual std::unique_ptr<Lightning> CreateLightning();

 private:
  class State;
  class WaitingState;
  class DisplayingState;

  // Called by a state at the very end of its own Update: it deletes that state.
  void SetState(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
  std::unique_ptr<Lightning> bolt_;
  ILightningView* view_ = nullptr;
  ILightningSoundManager* sound_manager_ = nullptr;
  SurfaceRect strike_area_;
  ILightningOptions* options_;
  IDropSystem* drop_system_;
};
