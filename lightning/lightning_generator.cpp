/*
 * Grows a lightning bolt as a tree of segments from a start point toward a y limit. GrowBranch
 * walks one branch segment by segment. At random it saves the growth state, recurses into a
 * shorter, thinner side branch turned aside, and restores the state afterwards. The main channel
 * ends when the lowest point reached by any branch passes the limit, while a side branch ends
 * after a fixed number of segments. All randomness goes through one draw function, so the draw
 * order fixes the shape.
 */
#include "lightning/lightning_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/random.h"

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kRandMax = Random::kRandMax;
}  // namespace

LightningGeneratorParameters& LightningGeneratorParameters::SetDefaults() {
  y_limit = 0.0f;
  max_branch_segments = 5;
  start_x = 0.0f;
  start_y = 0.0f;
  branch_length_factor = 0.85f;
  branch_width_factor = 0.4f;
  segment_length = 20.0f;
  width = 6.0f;
  branch_probability = 0.2f;
  return *this;
}

LightningGeneratorParameters& LightningGeneratorParameters::SetStart(float x, float y) {
  start_x = x;
  start_y = y;
  return *this;
}

LightningGeneratorParameters& LightningGeneratorParameters::SetYLimit(float y) {
  y_limit = y;
  return *this;
}

LightningGeneratorParameters& LightningGeneratorParameters::SetColor(int32_t bolt_color) {
  color = bolt_color;
  return *this;
}

LightningGenerator::LightningGenerator(const LightningGeneratorParameters& parameters)
    : LightningGenerator(parameters, &Random::Next) {}

LightningGenerator::LightningGenerator(const LightningGeneratorParameters& parameters,
                                       std::function<int()> draw)
    : draw_(std::move(draw)), parameters_(parameters) {
  lowest_y_ = 0.0f;
  const int r1 = Draw();
  const int r2 = Draw();
  // The base angle is π/2 ± π/4, where π/2 points straight down because y grows downward. Equal
  // draws give exactly straight down.
  state_.base_angle = static_cast<float>(((r1 - r2) / (4.0 * kRandMax) + 0.5) * kPi);
  state_.segment_length = parameters_.segment_length;
  state_.width = parameters_.width;
  state_.point = {parameters_.start_x, parameters_.start_y};
  state_.main_channel = true;
  state_.branch = nullptr;
}

std::unique_ptr<Lightning> LightningGenerator::Generate() {
  GrowBranch();
  // The exchange leaves the generator's own branch list empty.
  return std::make_unique<Lightning>(std::exchange(branches_, {}), parameters_.color);
}

void LightningGenerator::GrowBranch() {
  branches_.push_back(std::make_unique<LightningBranch>());
  state_.branch = branches_.back().get();
  // A main channel whose start already lies at or past the limit gets one empty branch.
  if (IsBranchFinished()) return;
  for (;;) {
    // Drawn on every pass, whether or not this branch can split.
    const bool branch_wanted = Draw() / kRandMax < parameters_.branch_probability;
    if (branch_wanted && CanBranch()) {
      // The saved copy restores the angle, length, width, position and branch pointer, so the main
      // channel goes on from where the side branch left it.
      const GrowthState saved = state_;
      // With the defaults, a side branch has 17-pixel segments and width 2.4, which can still
      // split. A second-level branch has width 0.96 and cannot.
      state_.segment_length *= parameters_.branch_length_factor;
      state_.width *= parameters_.branch_width_factor;
      state_.base_angle += RandomBranchAngle();
      state_.main_channel = false;
      GrowBranch();
      // The lowest y is not restored: a side branch that reaches the limit ends the main channel.
      state_ = saved;
    }
    const LightningPoint end = NextPoint();
    state_.branch->push_back(std::make_unique<LightningSegment>(state_.point, end, state_.width));
    state_.point = end;
    lowest_y_ = std::max(lowest_y_, end.y);
    if (IsBranchFinished()) return;
  }
}

bool LightningGenerator::IsBranchFinished() const {
  if (state_.main_channel) return lowest_y_ >= parameters_.y_limit;
  // A side branch stops at exactly max_branch_segments, which is 5 by default.
  return GetSegmentCount() == parameters_.max_branch_segments;
}

int LightningGenerator::GetSegmentCount() const { return static_cast<int>(state_.branch->size()); }

LightningPoint LightningGenerator::GetPosition() const { return state_.point; }

LightningPoint LightningGenerator::NextPoint() {
  const float angle = state_.base_angle + RandomDeviation();
  const LightningPoint from = GetPosition();
  return {from.x + std::cos(angle) * state_.segment_length,
          from.y + std::sin(angle) * state_.segment_length};
}

float LightningGenerator::RandomDeviation() {
  const int r1 = Draw();
  const int r2 = Draw();
  // Each segment turns from the base angle by at most π/6 either way, and deviations near zero are
  // the most likely.
  return static_cast<float>((r1 - r2) * kPi / (6.0 * kRandMax));
}

float LightningGenerator::RandomBranchAngle() {
  // The turn grows from 0.2π by up to π/3 as the draw goes from 0 to kRandMax. A further draw
  // picks the side.
  const auto magnitude = static_cast<float>((0.2 + Draw() / (3.0 * kRandMax)) * kPi);
  return Draw() > 16383 ? magnitude : -magnitude;
}

bool LightningGenerator::CanBranch() const {
  // A branch cannot split before its first segment, nor once its width is 2 or less.
  return GetSegmentCount() >= 1 && state_.width > 2.0f;
}
