// lightning_generator.h — grows one lightning bolt as a random walk down the screen.
//
// Provides:
//   LightningGeneratorParameters  the growth settings, set up by four chained calls:
//                                 SetDefaults().SetStart(x, y).SetYLimit(y).SetColor(c)
//   LightningGenerator            grows exactly one bolt with Generate(), then is thrown away
//
// The main channel starts at the start point and walks downwards in segments of a fixed length,
// each turned by a random deviation from one base angle, until the lowest point reached on any
// branch lies at or below the y limit. At every step a side branch may split off; it grows a
// fixed number of shorter, thinner segments and may split once more (a branch narrower than 2
// pixels cannot). Every random draw comes from the process-wide source (0..32767) in a fixed
// order, so a seed reproduces a bolt exactly.
//
// The seven virtual operations are the points where a subclass may steer growth (tests do).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "lightning/lightning.h"

struct LightningGeneratorParameters {
  float y_limit = 0.0f;             // the main channel ends once the lowest y reached is >= this
  int32_t max_branch_segments = 0;  // a side branch ends when it holds this many segments
  float start_x = 0.0f;
  float start_y = 0.0f;
  float branch_length_factor = 0.0f;  // side branch segment length = parent's x factor
  float branch_width_factor = 0.0f;   // side branch width = parent's x factor
  float segment_length = 0.0f;        // main channel, pixels
  float width = 0.0f;                 // main channel, pixels
  float branch_probability = 0.0f;    // chance per step that a side branch starts
  int32_t color = 0;                  // 0x00BBGGRR

  LightningGeneratorParameters& SetDefaults();
  LightningGeneratorParameters& SetStart(float x, float y);
  LightningGeneratorParameters& SetYLimit(float y);
  LightningGeneratorParameters& SetColor(int32_t bolt_color);
};

class LightningGenerator {
 public:
  // Draws the base angle (two values) from the process-wide random source.
  explicit LightningGenerator(const LightningGeneratorParameters& parameters);
  virtual ~LightningGenerator() = default;
  LightningGenerator(const LightningGenerator&) = delete;
  LightningGenerator& operator=(const LightningGenerator&) = delete;

  // Grows the bolt. Call once; the caller owns the result.
  std::unique_ptr<Lightning> Generate();

 protected:
  // Draws every value, the base angle's included, from `draw` (0..32767) instead.
  LightningGenerator(const LightningGeneratorParameters& parameters, std::function<int()> draw);

  virtual bool IsBranchFinished() const;
  virtual int GetSegmentCount() const;
  virtual LightningPoint GetPosition() const;
  virtual LightningPoint NextPoint();
  virtual float RandomDeviation();    // triangular on [-pi/6, +pi/6]
  virtual float RandomBranchAngle();  // +-[0.2 pi, 0.2 pi + pi/3]
  virtual bool CanBranch() const;

  int Draw() { return draw_(); }

 private:
  // The part of the growth state that a side branch saves and restores around itself.
  struct GrowthState {
    LightningPoint point;
    float base_angle;
    float segment_length;
    float width;
    bool main_channel;
    LightningBranch* branch;
  };

  void GrowBranch();

  std::function<int()> draw_;
  LightningBranches branches_;
  LightningGeneratorParameters parameters_;
  GrowthState state_{};
  float lowest_y_ = 0.0f;
};
