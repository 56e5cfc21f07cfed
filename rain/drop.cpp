/*
 * Simulates one raindrop on a surface, drawing through the IDrawer it holds and finding neighbours
 * through the IDropSystem passed to Step. Position and radius are kept in 1/256-pixel fixed point,
 * with integer copies for drawing and probing. Each Step turns last step's body into wet track and
 * may start a sideways drift. It then looks for a drop to merge with, picks a speed from height
 * readings below and beside, grows or shrinks, moves and draws the body. It returns false once the
 * drop has left the surface or merged. Merging drops point at each other through partner_ until
 * Release clears both.
 */
#include "rain/drop.h"

#include <algorithm>
#include <cstdlib>

#include "platform/random.h"
#include "rain/drop_system.h"

namespace {

// Below this vertical speed (1/256 pixel per step) a drop comes to rest.
constexpr int32_t kRestSpeed = 10;
// Percent chance per step that a drop on a wet path changes pace.
constexpr int32_t kWetPaceChance = 30;

// Uniform(100) gives 0..99, so Chance(30) holds for 30 of the 100 values.
bool Chance(int32_t percent) { return Random::Uniform(100) < percent; }

// The drawer reports {0, 0, 0, 0} when a template fell wholly outside the surface.
bool NothingPlaced(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return left == 0 && top == 0 && right == 0 && bottom == 0;
}

}  // namespace

Drop::Drop(int32_t vx, int32_t vy, int32_t ax, int32_t ay, int32_t x, int32_t y, int32_t radius,
           IDrawer& drawer)
    : vx_(vx), vy_(vy), ax_(ax), ay_(ay), x_(x), y_(y), radius_(radius),
      x256_(x * 256), y256_(y * 256), radius256_(radius * 256),
      drawer_(&drawer), spawnRadius_(radius), params_(DropParametersInUse()) {}

bool Drop::Overlaps(int32_t px, int32_t py, int32_t r) const {
  // 64-bit products keep the squared distance from overflowing; circles that just touch count as
  // overlapping.
  const int64_t dx = x_ - px, dy = y_ - py, reach = radius_ + r;
  return dx * dx + dy * dy <= reach * reach;
}

void Drop::MarkTrack(int32_t, int32_t) {
  PlaceTrack();
  ReportStoredRect();
}

void Drop::Release() {
  mergeState_ = kNotMerging;
  partner_ = nullptr;
}

void Drop::PlaceTrack() {
  drawer_->PlaceTemplate(x_, y_, radius_, Stretch(), kTrackTemplates, &left_, &top_, &right_, &bottom_);
}

void Drop::ReportStoredRect() { drawer_->AddDirtyRect(left_, top_, right_, bottom_); }

// Off the surface reads 1. That is nonzero, so ChooseSpeed treats it as wet, and not above 1, so
// Step still searches it for a drop.
int32_t Drop::Probe(int32_t px, int32_t py, int32_t width, int32_t height) const {
  if (px < 0 || px >= width || py < 0 || py >= height) return 1;
  return drawer_->HeightAt(px, py);
}

// Scales a pace drawn from speed-spread+1..speed+spread by radius/kGrowthCap, since
// Uniform(2*spread) gives 0..2*spread-1. A drop at half kGrowthCap gets half that pace.
int32_t Drop::StartingSpeed(int32_t speed, int32_t spread) const {
  return radius_ * (speed + spread - Random::Uniform(2 * spread)) / kGrowthCap;
}

bool Drop::Step(int32_t width, int32_t height, IDropSystem& system) {
  // -1 marks a drop not yet landed: the first Step lays its landing streak and fixes trackStart_
  // at the landing row.
  if (driftCounter_ == -1) {
    Land();
    trackStart_ = y_;
    driftCounter_ = 0;
  }

  // The body drawn last step becomes wet track.
  PlaceTrack();

  // At zero the drift ends; a new one may start only while Stretch() exceeds the radius, lasting a
  // random count below DriftSteps.
  if (driftCounter_ == 0) {
    vx_ = 0;
    ax_ = 0;
    if (Chance(params_.DriftChance) && Stretch() > radius_) {
      vx_ = params_.DriftSpeed + params_.DriftSpread - Random::Uniform(2 * params_.DriftSpread);
      driftCounter_ = Random::Uniform(params_.DriftSteps);
    }
  } else {
    --driftCounter_;
  }

  // A merging drop checks only its partner. TryMerge returning false means the two became one, and
  // this drop ends.
  if (mergeState_ != kNotMerging) {
    if (!TryMerge(x_ + radius_ + 3, y_ + radius_, system)) {
      ReportStoredRect();
      return false;
    }
  } else {
    // Right, left, below. A point already under a drop body is not searched.
    for (int side = 0; side < 3; ++side) {
      const int32_t px = side == 0 ? x_ + radius_ + 3 : side == 1 ? x_ - radius_ - 3 : x_;
      const int32_t py = side == 2 ? y_ + 2 * radius_ + 5 : y_ + radius_;
      if (Probe(px, py, width, height) <= 1 && !TryMerge(px, py, system)) {
        ReportStoredRect();
        return false;
      }
    }
  }

  ChooseSpeed(width, height);
  // Zeroing small speeds stops a slowing drop instead of letting it creep a fraction of a pixel at
  // a time.
  if (vy_ < kRestSpeed) {
    vy_ = 0;
    ay_ = 0;
  }

  // Two separate chances may set a resting drop moving; the second is tried only when the first
  // failed.
  if (vy_ == 0 && Chance(params_.StartChanceA)) {
    vy_ = StartingSpeed(params_.SpeedA, params_.SpeedSpreadA);
    ay_ = params_.SlideAcceleration;
  }
  if (vy_ == 0 && Chance(params_.StartChanceB)) {
    vy_ = StartingSpeed(params_.SpeedB, params_.SpeedSpreadB);
    ay_ = params_.SlideAcceleration;
  }
  if (vy_ == 0) {
    vx_ = 0;
    ax_ = 0;
  }

  UpdateRadius();

  // A drop flowing into its partner is moved by TryMerge, not by its speed.
  if (mergeState_ != kFlowingIn) {
    x256_ += vx_;
    x_ = x256_ >> 8;
    y256_ += vy_;
    y_ = y256_ >> 8;
  }

  // Once more than a radius off the surface, the drop ends. A merge in progress is undone on both
  // sides so the partner no longer points at it.
  if (x_ < -radius_ || x_ > width + radius_ || y_ < -radius_ || y_ > height + radius_) {
    if (mergeState_ != kNotMerging) {
      partner_->Release();
      Release();
    }
    ReportStoredRect();
    return false;
  }

  int32_t bodyLeft, bodyTop, bodyRight, bodyBottom;
  if (mergeState_ != kNotMerging) {
    drawer_->BlendTemplate(x_, y_, radius_, Stretch(), kDropTemplates, &bodyLeft, &bodyTop, &bodyRight, &bodyBottom);
  } else {
    drawer_->PlaceTemplate(x_, y_, radius_, Stretch(), kDropTemplates, &bodyLeft, &bodyTop, &bodyRight, &bodyBottom);
  }
  // One rectangle covering the track just placed and the body. Where both lie on the surface
  // and the radius held, this is the track widened toward the motion; when the radius changed
  // or one of them fell off the surface, the union still covers every point written.
  if (NothingPlaced(left_, top_, right_, bottom_)) {
    left_ = bodyLeft, top_ = bodyTop, right_ = bodyRight, bottom_ = bodyBottom;
  } else if (!NothingPlaced(bodyLeft, bodyTop, bodyRight, bodyBottom)) {
    left_ = std::min(left_, bodyLeft);
    top_ = std::min(top_, bodyTop);
    right_ = std::max(right_, bodyRight);
    bottom_ = std::max(bottom_, bodyBottom);
  }
  ReportStoredRect();
  return true;
}

void Drop::Land() {
  // Lays n steps of track, n being the larger speed component. With vx 0, vy 8 and radius 5, it
  // places 8 templates down the column, the radius growing from 1 by 0.5 each step. x_ and y_ end
  // at the last point placed.
  const int32_t n = std::max(std::abs(vx_), std::abs(vy_));
  if (n > 0) {
    float fx = static_cast<float>(x_), fy = static_cast<float>(y_);
    const float sx = static_cast<float>(vx_) / n, sy = static_cast<float>(vy_) / n;
    float rr = 1.0f;
    const float dr = static_cast<float>(radius_ - 1) / n;
    for (int32_t k = 0; k < n; ++k) {
      x_ = static_cast<int32_t>(fx);
      y_ = static_cast<int32_t>(fy);
      int32_t left, top, right, bottom;
      drawer_->PlaceTemplate(x_, y_, static_cast<int32_t>(rr), 0, kTrackTemplates, &left, &top, &right, &bottom);
      drawer_->AddDirtyRect(left, top, right, bottom);
      fx += sx;
      fy += sy;
      rr += dr;
    }
  }
  vx_ = vy_ = ax_ = ay_ = 0;
  x256_ = x_ * 256;
  y256_ = y_ * 256;
}

void Drop::ChooseSpeed(int32_t width, int32_t height) {
  const int32_t below = Probe(x_, y_ + 2 * radius_ + 2, width, height);
  const int32_t leftSide = Probe(x_ - radius_ - 2, y_ + radius_ + 2, width, height);
  const int32_t rightSide = Probe(x_ + radius_ + 2, y_ + radius_ + 2, width, height);

  // A drop leaving a wet path at exactly TrackSpeed first gets a fresh starting speed. Otherwise a
  // dry path below just adds acceleration.
  if (below == 0) {
    if (vy_ == params_.TrackSpeed) {  // just left a wet path
      vy_ = StartingSpeed(params_.SpeedA, params_.SpeedSpreadA);
      ay_ = params_.SlideAcceleration;
    }
    vx_ += ax_;
    vy_ += ay_;
  } else if (vy_ < params_.TrackSpeed) {
    vy_ = params_.TrackSpeed;
    if (Chance(kWetPaceChance)) vy_ += vy_ * Random::Uniform(100) / 100;
    vy_ = radius_ * vy_ / kGrowthCap;
  } else if (Chance(kWetPaceChance)) {
    vy_ = radius_ * params_.TrackSpeed / kGrowthCap;
  }

  // A wet reading on one side only turns the drop toward that side at SideSpeed.
  if (leftSide != 0 && rightSide == 0) {
    ax_ = 0;
    vx_ = -params_.SideSpeed;
  } else if (leftSide == 0 && rightSide != 0) {
    ax_ = 0;
    vx_ = params_.SideSpeed;
  }
}

void Drop::UpdateRadius() {
  // At or below StickRadius the drop is held still and so grows. A moving drop loses LossRate per
  // step, except at exactly TrackSpeed; a rate of 256 is one pixel.
  if (radius_ <= params_.StickRadius) vx_ = vy_ = ax_ = ay_ = 0;
  if (vy_ == 0) {
    radius256_ += params_.GrowthRate;
  } else if (vy_ != params_.TrackSpeed) {
    radius256_ -= params_.LossRate;
  }
  radius_ = std::clamp(radius256_ >> 8, 1, kGrowthCap);
}

bool Drop::TryMerge(int32_t px, int32_t py, IDropSystem& system) {
  // While merging, the search point is ignored and the existing partner is used.
  Drop* const d = mergeState_ != kNotMerging ? partner_ : system.FindDropAt(px, py, radius_);
  if (d == nullptr || !d->HasLanded()) return true;
  // Only a landed drop lying lower on the surface, and paired with no other drop, is joined;
  // otherwise the search goes on.
  if ((d->partner_ != nullptr && d->partner_ != this) || y_ >= d->y_) return true;

  mergeState_ = kFlowingIn;
  partner_ = d;
  d->mergeState_ = kReceiving;
  d->partner_ = this;
  // Each call moves the flowing drop 1/MergeDivisor of the way to its partner: 40 pixels apart
  // with a divisor of 4 closes 10.
  y256_ += (d->y_ - y_) * 256 / params_.MergeDivisor;
  y_ = y256_ >> 8;
  x256_ += (d->x_ - x_) * 256 / params_.MergeDivisor;
  x_ = x256_ >> 8;

  // The merge completes once the centres lie within a quarter of the summed radii: radii 6 and 10
  // need a distance of at most 4.
  const int32_t q = (radius_ + d->radius_) / 4;
  const int64_t dx = x_ - d->x_, dy = y_ - d->y_;
  if (dx * dx + dy * dy > int64_t{q} * q) return true;

  // The receiver takes the larger radius plus one, capped at kGrowthCap. Both sides are released,
  // and false tells Step to end this drop.
  d->Release();
  d->Grow(radius_);
  Release();
  return false;
}

void Drop::Grow(int32_t otherRadius) {
  radius_ = std::min(std::max(otherRadius, radius_) + 1, kGrowthCap);
  radius256_ = radius_ * 256;
}
