// drop.h — one raindrop on the glass.
//
// Provides:
//   IDrop   what the drop system asks of a drop: Step, Overlaps, MarkTrack, Release
//   Drop    the raindrop: lands with a streak in the direction the wind threw it, rests and
//           swells, starts to run at random, drifts sideways now and then, is drawn toward
//           wet glass beside it, runs along wet paths, flows into a drop below it, and leaves
//           a wet track. It ends when it leaves the screen or has flowed into another drop.
//
// Units: x, y and radius in surface pixels; x256, y256, radius256, velocity and acceleration
// in 1/256 pixel (per step, per step squared); vy > 0 is downward. At creation vx and vy hold
// the landing streak in whole pixels instead.
//
// A drop touches the water only through its IDrawer: track templates (set 0) mark where it
// was, body templates (set 1) show where it is, and every changed rectangle is reported.
// Every random draw goes through Random::Uniform in a fixed order, so a seeded run repeats
// exactly. The tuning comes from DropParametersInUse(), which must be set up first.
#pragma once

#include <cstdint>

#include "rain/drop_parameters.h"
#include "render/drawer_interface.h"

class IDropSystem;

class IDrop {
 public:
  virtual ~IDrop() = default;
  // One simulation step on a surface of width x height; false once the drop has ended.
  virtual bool Step(int32_t width, int32_t height, IDropSystem& system) = 0;
  // True when (px, py) lies within this drop's circle enlarged by r.
  virtual bool Overlaps(int32_t px, int32_t py, int32_t r) const = 0;
  // Marks the drop's current place as wet track and reports it (both arguments ignored).
  virtual void MarkTrack(int32_t, int32_t) = 0;
  // Forgets any merge: no state, no partner.
  virtual void Release() = 0;
};

class Drop final : public IDrop {
 public:
  enum MergeState : int32_t { kNotMerging = 0, kFlowingIn = 1, kReceiving = 2 };

  Drop(int32_t vx, int32_t vy, int32_t ax, int32_t ay, int32_t x, int32_t y, int32_t radius,
       IDrawer& drawer);

  bool Step(int32_t width, int32_t height, IDropSystem& system) override;
  bool Overlaps(int32_t px, int32_t py, int32_t r) const override;
  void MarkTrack(int32_t, int32_t) override;
  void Release() override;

  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Radius() const { return radius_; }
  int32_t Radius256() const { return radius256_; }
  int32_t Vx() const { return vx_; }
  int32_t Vy() const { return vy_; }
  int32_t GetMergeState() const { return mergeState_; }
  const Drop* Partner() const { return partner_; }
  bool HasLanded() const { return driftCounter_ != -1; }
  int32_t SpawnRadius() const { return spawnRadius_; }

 private:
  void Land();
  void ChooseSpeed(int32_t width, int32_t height);
  void UpdateRadius();
  bool TryMerge(int32_t px, int32_t py, IDropSystem& system);
  void Grow(int32_t otherRadius);
  // Height at (px, py); points outside the surface count as track.
  int32_t Probe(int32_t px, int32_t py, int32_t width, int32_t height) const;
  // Speed of a drop starting to run: speed +- spread, times radius / 8.
  int32_t StartingSpeed(int32_t speed, int32_t spread) const;
  int32_t Stretch() const { return y_ - trackStart_; }
  // Places the track at the current position and stores its rectangle.
  void PlaceTrack();
  void ReportStoredRect();

  int32_t vx_, vy_;
  int32_t ax_, ay_;
  int32_t x_, y_;
  int32_t radius_;
  int32_t x256_, y256_, radius256_;
  int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int32_t mergeState_ = kNotMerging;
  Drop* partner_ = nullptr;
  IDrawer* drawer_;
  int32_t spawnRadius_;
  int32_t driftCounter_ = -1;
  int32_t trackStart_ = 0;
  const DropParameters& params_;
};
