// drop_system.h — the rain: spawns, steps and removes the drops.
//
// Provides:
//   IDropSystem  what drops and listeners see: FindDropAt, CurrentDensity, Density
//   DropSystem   owns every Drop in creation order. Update runs at most one simulation step
//                per call, when its own millisecond clock says one is due (speed steps per
//                second): spawn new drops, step every drop, delete the ones that ended, tell
//                the listeners.
//
// Spawning: each step draws percent values, creating one drop per value below the current
// density and stopping at the first that is not, so the number of new drops per step is
// geometric. With "gradual" set, the density in effect rises by one per second from zero
// after creation up to the configured density.
//
// FindDropAt answers "the first live drop in creation order whose circle, enlarged by r,
// holds the point" from a grid of cells (DropIndex), so its cost follows the number of drops
// near the point, not the number of drops on the glass.
//
// Clock() is virtual so tests and the frame tool can run the rain on a simulated clock; they
// pass that clock's reading at creation through the protected constructor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "options/drop_system_options.h"
#include "rain/drop.h"
#include "rain/drop_system_index.h"
#include "rain/drop_system_listener.h"
#include "render/drawer_interface.h"

class IDropSystem : public ListenerSubject<DropSystemListener, IDropSystem> {
 public:
  virtual ~IDropSystem() = default;
  // The first live drop, in creation order, with Overlaps(x, y, r); null when there is none.
  virtual Drop* FindDropAt(int32_t x, int32_t y, int32_t r) = 0;
  // The density in effect now.
  virtual float CurrentDensity() = 0;
  // The configured density.
  virtual float Density() = 0;
};

class DropSystem : public IDropSystem {
 public:
  DropSystem(int32_t width, int32_t height, IDrawer& drawer);
  ~DropSystem() override;
  DropSystem(const DropSystem&) = delete;
  DropSystem& operator=(const DropSystem&) = delete;

  Drop* FindDropAt(int32_t x, int32_t y, int32_t r) override;
  float CurrentDensity() override;
  float Density() override { return density_; }
  // Milliseconds that only run forward (the tick counter).
  virtual uint32_t Clock();

  void ApplyOptions(IDropSystemOptions& options);
  void Update();
  // Releases and deletes every drop. The water keeps what they drew.
  void RemoveAll();

  size_t DropCount() const { return drops_.size(); }
  // The drops in creation order.
  template <class Visit>
  void ForEachDrop(Visit visit) const {
    for (const Slot& slot : drops_) visit(static_cast<const Drop&>(*slot.drop));
  }
  int32_t Speed() const { return speed_; }

 protected:
  DropSystem(int32_t width, int32_t height, IDrawer& drawer, uint32_t clockAtCreation);
  // Appends a drop made elsewhere, as if spawned now.
  Drop& AdoptDrop(std::unique_ptr<Drop> drop);
  // True when the drop ended in the step being run.
  bool HasEnded(const Drop& drop) const;
  // The two halves of a step.
  void SpawnDrops();
  void StepDrops();

 private:
  struct Slot {
    std::unique_ptr<Drop> drop;
    uint64_t order;
    int32_t cell;  // in index_
    bool ended;
  };

  std::vector<Slot> drops_;
  std::vector<Drop*> ended_;
  float density_ = 30.0f;
  bool gradual_ = false;
  uint32_t startTime_;
  int32_t width_, height_;
  int32_t windX_ = 50, windY_ = 20;
  int32_t minRadius_ = 3;
  int32_t radiusSpread_ = 7;
  IDrawer* drawer_;
  int32_t speed_ = 30;
  uint32_t nextStepTime_;

  DropIndex index_;
  uint64_t nextOrder_ = 0;
  const Slot* stepping_ = nullptr;  // the drop whose Step is running, if any
};
