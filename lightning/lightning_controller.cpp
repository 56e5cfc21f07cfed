/*
 * Times lightning strikes with a state object owned by the controller, using wrapping millisecond
 * ticks. The waiting state counts down a random pause, then grows a new bolt once the rain is at
 * full density. It then hands over to the displaying state. The displaying state shows the bolt,
 * plays thunder, flickers it and hands back to waiting when its time is up. Each state replaces
 * itself through SetState as the last act of its Update. The controller lends the current bolt to
 * the optional view and builds new bolts through the generator, in a random or configured colour.
 */
#include "lightning/lightning_controller.h"

#include <array>
#include <limits>

#include "lightning/lightning_generator.h"
#include "options/lightning_options.h"
#include "platform/random.h"
#include "platform/tick_clock.h"
#include "rain/drop_system.h"
#include "sound/lightning_sound_manager_interface.h"

namespace {

constexpr std::array<float, 6> kRandomHues = {0.0f, 301.0f, 188.0f, 174.0f, 99.0f, 61.0f};
constexpr float kRandomSaturation = 0.5f;
constexpr float kRandomValue = 1.0f;

// True once `now` has reached `time`. The difference keeps this right across the tick wrap.
bool Reached(uint32_t now, int32_t time) {
  return static_cast<int32_t>(now - static_cast<uint32_t>(time)) >= 0;
}

int32_t After(uint32_t now, int32_t milliseconds) {
  // The sum wraps modulo 2^32, so a deadline past the wrap compares correctly through Reached.
  return static_cast<int32_t>(now + static_cast<uint32_t>(milliseconds));
}

// The pause before a strike, from stored delays that may hold any int32: a pause too long for
// the tick arithmetic waits as long as it can take, and one below zero does not wait.
int32_t PauseMilliseconds(float milliseconds) {
  constexpr float kLongest = 2147483648.0f;  // 2^31, the first value int32 cannot hold
  // Zero, negative values and NaN all fail this test and give no pause.
  if (!(milliseconds > 0.0f)) return 0;
  // Infinity and anything from 2^31 up fail this test and are held to the largest int32.
  if (!(milliseconds < kLongest)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(milliseconds);
}

int32_t PackColor(float red, float green, float blue) {
  // Each channel is truncated toward zero, so PackColor(255, 128, 0) gives 0x0080FF.
  return static_cast<int32_t>(red) | static_cast<int32_t>(green) << 8 |
         static_cast<int32_t>(blue) << 16;
}

}  // namespace

int32_t LightningColorFromHsv(float hue, float saturation, float value) {
  if (saturation == 0.0f) {
    const float grey = value * 255.0f;
    return PackColor(grey, grey, grey);
  }
  // 360 is folded to 0 so that the sector stays within 0..5.
  if (hue == 360.0f) hue = 0.0f;
  // The factor is 1/60, one sector per 60 degrees. For hue 301, s 0.5 and v 1: sector 5, f ≈
  // 0.0167, p = 127.5 and q ≈ 252.9. The default case then gives red 255, green 127 and blue 252.
  const auto sector = static_cast<int32_t>(hue * 0.016666668f);
  const float f = hue * 0.016666668f - static_cast<float>(sector);
  const float v = value * 255.0f;
  const float p = (1.0f - saturation) * value * 255.0f;
  const float q = (1.0f - saturation * f) * value * 255.0f;
  const float t = (1.0f - saturation * (1.0f - f)) * value * 255.0f;
  switch (sector) {
    case 0: return PackColor(v, t, p);
    case 1: return PackColor(q, v, p);
    case 2: return PackColor(p, v, t);
    case 3: return PackColor(p, q, v);
    case 4: return PackColor(t, p, v);
    default: return PackColor(v, p, q);
  }
}

// The base state that both phases share: it holds the controller, whose clock, random source and
// bolt it uses.
class LightningController::State {
 public:
  explicit State(LightningController& controller) : controller_(controller) {}
  virtual ~State() = default;
  virtual void Update() = 0;
  virtual std::optional<int32_t> NextChange() const = 0;

 protected:
  LightningController& controller_;
};

class LightningController::WaitingState final : public State {
 public:
  explicit WaitingState(LightningController& controller) : State(controller) {
    ILightningOptions& options = *controller_.options_;
    // The delays are in seconds. A minimum of 5, a spread of 10 and a Random of 0.5 make 10 s, so
    // the deadline is now + 10000 ticks.
    const float seconds = static_cast<float>(options.GetMinStrikeDelay()) +
                          controller_.Random() * static_cast<float>(options.GetStrikeDelaySpread());
    wait_ = PauseMilliseconds(seconds * 1000.0f);
    deadline_ = After(controller_.GetTime(), wait_);
  }

  void Update() override;
  // After the deadline this gives none, while Update keeps checking the rain density every frame.
  std::optional<int32_t> NextChange() const override {
    if (Reached(controller_.GetTime(), deadline_)) return std::nullopt;
    return deadline_;
  }

 private:
  int32_t wait_;
  int32_t deadline_;
};

class LightningController::DisplayingState final : public State {
 public:
  explicit DisplayingState(LightningController& controller) : State(controller) {
    // Random 0 gives 250 ms and Random 1 gives 750 ms.
    duration_ = static_cast<int32_t>((controller_.Random() * 0.5f + 0.25f) * 1000.0f);
    NewInterval();
    // The bolt is shown before the thunder plays. The thunder's pan comes from this bolt's origin.
    controller_.GetLightning()->SetVisible(true);
    controller_.PlayThunder();
    next_toggle_ = After(controller_.GetTime(), visible_interval_);
    end_ = After(controller_.GetTime(), duration_);
  }

  void Update() override {
    ILightning& bolt = *controller_.GetLightning();
    // The end is checked before the toggle, so a finished display always leaves the bolt hidden.
    if (Reached(controller_.GetTime(), end_)) {
      bolt.SetVisible(false);
      // SetState deletes this state, so nothing may follow it but the return.
      controller_.SetState(std::make_unique<WaitingState>(controller_));
      return;
    }
    if (Reached(controller_.GetTime(), next_toggle_)) {
      bolt.SetVisible(!bolt.IsVisible());
      NewInterval();
      next_toggle_ = After(controller_.GetTime(),
                           bolt.IsVisible() ? visible_interval_ : hidden_interval_);
    }
  }

  std::optional<int32_t> NextChange() const override {
    // The signed difference picks the earlier tick across the wrap. A toggle at 1000 and an end at
    // 1200 give −200, so the toggle comes first.
    const auto toggle_first = static_cast<uint32_t>(next_toggle_) - static_cast<uint32_t>(end_);
    return static_cast<int32_t>(toggle_first) < 0 ? next_toggle_ : end_;
  }

 private:
  void NewInterval() {
    // A duration of 500 and a Random of 1 give 100, halved to 50 ms. Each interval is therefore at
    // most a tenth of the duration.
    const auto interval = static_cast<uint32_t>(
        static_cast<int32_t>(controller_.Random() * static_cast<float>(duration_) * 0.2f));
    visible_interval_ = static_cast<int32_t>(interval >> 1);
    hidden_interval_ = visible_interval_;
  }

  int32_t visible_interval_ = 0;
  int32_t hidden_interval_ = 0;
  int32_t next_toggle_ = 0;
  int32_t duration_ = 0;
  int32_t end_ = 0;
};

void LightningController::WaitingState::Update() {
  if (!Reached(controller_.GetTime(), deadline_)) return;
  if (!controller_.IsRainAtFullDensity()) return;
  // The new bolt must exist before DisplayingState is built, because its constructor shows that
  // bolt and pans the thunder by its origin.
  controller_.NewLightning();
  controller_.SetState(std::make_unique<DisplayingState>(controller_));
}

LightningController::LightningController(const SurfaceRect& strike_area,
                                         IDropSystem* drop_system, ILightningOptions* options)
    : strike_area_(strike_area), options_(options), drop_system_(drop_system) {}

LightningController::~LightningController() = default;

void LightningController::Update() {
  // The first Update creates the waiting state, so the first pause is timed from the first frame.
  if (!state_) state_ = std::make_unique<WaitingState>(*this);
  state_->Update();
}

std::optional<uint32_t> LightningController::NextChangeTime() const {
  if (!state_) return std::nullopt;
  const std::optional<int32_t> change = state_->NextChange();
  if (!change) return std::nullopt;
  return static_cast<uint32_t>(*change);
}

void LightningController::SetView(ILightningView* view) {
  view_ = view;
  if (view_ != nullptr) view_->SetLightning(GetLightning());
}

void LightningController::SetSoundManager(ILightningSoundManager* sound_manager) {
  sound_manager_ = sound_manager;
}

ILightning* LightningController::GetLightning() {
  // A bolt is grown on demand, so the view and the thunder always get one.
  if (!bolt_) NewLightning();
  return bolt_.get();
}

void LightningController::NewLightning() {
  // The old bolt is freed before the new one is generated. The view is then given the new pointer
  // in place of the old one.
  bolt_.reset();
  bolt_ = CreateLightning();
  if (view_ != nullptr) view_->SetLightning(bolt_.get());
}

void LightningController::SetState(std::unique_ptr<State> state) { state_ = std::move(state); }

bool LightningController::IsRainAtFullDensity() {
  // Lightning waits for exact equality of the current density and the target density.
  return drop_system_->CurrentDensity() == drop_system_->Density();
}

void LightningController::PlayThunder() {
  if (sound_manager_ == nullptr) return;
  const auto width = static_cast<float>(strike_area_.right - strike_area_.left);
  // The origin's x is mapped from 0..width onto a pan of −1..1. An x of 0 gives −1, and the middle
  // of the area gives 0.
  sound_manager_->PlayThunder(2.0f * GetLightning()->GetOrigin().x / width - 1.0f);
}

uint32_t LightningController::GetTime() { return GetTickCount(); }

float LightningController::Random() {
  return static_cast<float>(::Random::Next()) / static_cast<float>(::Random::kRandMax);
}

std::unique_ptr<Lightning> LightningController::CreateLightning() {
  const auto start_y = static_cast<float>(strike_area_.top);
  // The width of a real strike area is never 0; an empty one strikes at its left edge.
  const int32_t width = strike_area_.right - strike_area_.left;
  // This draw is taken even when the width is zero.
  const int draw = ::Random::Next();
  const auto start_x = static_cast<float>(width > 0 ? draw % width : 0);
  int32_t color = 0;
  if (options_->UseRandomColor() != 0) {
    // Next % 24 / 4 gives an index of 0..5, and each index covers four residues.
    const float hue = kRandomHues[(::Random::Next() % 24) / 4];
    color = LightningColorFromHsv(hue, kRandomSaturation, kRandomValue);
  } else {
    color = options_->GetLightningColor();
  }
  // The bolt starts on the top edge at a random x, and the main channel grows down to the height
  // of the area.
  const LightningGeneratorParameters parameters =
      LightningGeneratorParameters{}
          .SetDefaults()
          .SetStart(start_x, start_y)
          .SetYLimit(static_cast<float>(strike_area_.bottom - strike_area_.top))
          .SetColor(color);
  return LightningGenerator(parameters).Generate();
}
