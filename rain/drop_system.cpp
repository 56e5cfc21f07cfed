#include "rain/drop_system.h"

#include <algorithm>

#include "platform/random.h"
#include "platform/tick_clock.h"

namespace {

// The largest radius the options allow; the drawer holds templates up to it.
constexpr int32_t kLargestDropRadius = 10;
// From 100 on, every percent value would lie below the density and spawning would never end.
constexpr int32_t kHighestDensity = 99;

constexpr int32_t kInitialSpeed = 30;

// The strongest wind the options offer blows this hard along either axis.
constexpr int32_t kStrongestWind = 150;

}  // namespace

DropSystem::DropSystem(int32_t width, int32_t height, IDrawer& drawer)
    : DropSystem(width, height, drawer, GetTickCount()) {}

DropSystem::DropSystem(int32_t width, int32_t height, IDrawer& drawer, uint32_t clockAtCreation)
    : startTime_(clockAtCreation), width_(width), height_(height), drawer_(&drawer),
      speed_(kInitialSpeed), nextStepTime_(clockAtCreation + 1000 / kInitialSpeed), index_(width, height) {}

DropSystem::~DropSystem() { RemoveAll(); }

uint32_t DropSystem::Clock() { return GetTickCount(); }

void DropSystem::ApplyOptions(IDropSystemOptions& options) {
  // Stored options are used as read, so keep the values that would hang, divide by zero or
  // overflow the spawn arithmetic within what the loop, the step period and int32 can take.
  density_ = static_cast<float>(std::min(options.GetDensity(), kHighestDensity));
  windX_ = std::clamp(options.GetWindX(), -kStrongestWind, kStrongestWind);
  windY_ = std::clamp(options.GetWindY(), -kStrongestWind, kStrongestWind);
  minRadius_ = options.GetMinDropRadius();
  radiusSpread_ = options.GetDropRadiusSpread();
  gradual_ = options.IsDensityGradual();
  speed_ = std::max(options.GetSpeed(), 1);
}

float DropSystem::CurrentDensity() {
  if (!gradual_) return density_;
  const uint32_t seconds = (Clock() - startTime_) / 1000;
  return static_cast<float>(seconds) <= density_ ? static_cast<float>(seconds) : density_;
}

void DropSystem::Update() {
  // By signed difference, so the rain keeps going when the tick counter wraps.
  if (static_cast<int32_t>(Clock() - nextStepTime_) < 0) return;
  SpawnDrops();
  StepDrops();
  NotifyListeners(*this);
  nextStepTime_ = Clock() + 1000 / speed_;
}

void DropSystem::SpawnDrops() {
  while (true) {
    const float percent = static_cast<float>(Random::Uniform(100));
    if (!(CurrentDensity() > percent)) return;
    const int32_t vx = windX_ + 20 - Random::Uniform(40);
    const int32_t vy = std::max(windY_ + 20 - Random::Uniform(40), 0);
    const int64_t drawnRadius = int64_t{minRadius_} + Random::Uniform(radiusSpread_);
    const auto radius = static_cast<int32_t>(std::clamp<int64_t>(drawnRadius, 1, kLargestDropRadius));
    // Start far enough upwind that the landing streak ends on the screen.
    const int32_t x = Random::Uniform(width_ + vx) - vx;
    const int32_t y = Random::Uniform(height_ + vy) - vy;
    const int32_t ax = -(1 + Random::Uniform(8));
    const int32_t ay = -(1 + Random::Uniform(5));
    AdoptDrop(std::make_unique<Drop>(vx, vy, ax, ay, x, y, radius, *drawer_));
  }
}

void DropSystem::StepDrops() {
  for (Slot& slot : drops_) {
    stepping_ = &slot;
    const bool alive = slot.drop->Step(width_, height_, *this);
    stepping_ = nullptr;
    slot.cell = index_.Update(*slot.drop, slot.cell);
    if (!alive) {
      slot.ended = true;
      index_.MarkEnded(*slot.drop, slot.cell);
      ended_.push_back(slot.drop.get());
    }
  }
  if (ended_.empty()) return;
  for (const Slot& slot : drops_) {
    if (slot.ended) index_.Remove(*slot.drop, slot.cell);
  }
  std::erase_if(drops_, [](const Slot& slot) { return slot.ended; });
  ended_.clear();
}

Drop* DropSystem::FindDropAt(int32_t x, int32_t y, int32_t r) {
  // The drop being stepped may have moved since it was indexed: test it where it is now.
  DropIndex::Found first;
  const Drop* skip = nullptr;
  if (stepping_ != nullptr) {
    skip = stepping_->drop.get();
    if (!stepping_->ended && skip->Overlaps(x, y, r)) first = {stepping_->drop.get(), stepping_->order};
  }
  return index_.FindFirst(x, y, r, skip, first).drop;
}

void DropSystem::RemoveAll() {
  for (Slot& slot : drops_) {
    slot.drop->Release();
    slot.drop.reset();
  }
  drops_.clear();
  ended_.clear();
  index_.Clear();
}

Drop& DropSystem::AdoptDrop(std::unique_ptr<Drop> drop) {
  Drop& adopted = *drop;
  const int32_t cell = index_.Insert(adopted, nextOrder_);
  drops_.push_back({std::move(drop), nextOrder_++, cell, false});
  return adopted;
}

bool DropSystem::HasEnded(const Drop& drop) const {
  return std::find(ended_.begin(), ended_.end(), &drop) != ended_.end();
}
