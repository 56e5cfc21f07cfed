// lightning.h — one lightning bolt: a tree of straight segments.
//
// Provides:
//   LightningPoint      a screen point in pixels as floats, x right, y down
//   ILightningSegment   one straight piece with its normal, length, half width and DistanceTo
//   LightningSegment    the immutable implementation
//   LightningBranch     an ordered list of owned segments; each starts where the previous ends
//   ILightning          a bolt: branches (branch 0 is the main channel), visible flag, colour
//   Lightning           the implementation; it owns every branch and segment
//
// Colours are 0x00BBGGRR, red in the low byte. The bolt's shape is fixed once grown; only the
// visible flag changes while a strike flickers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct LightningPoint {
  float x;
  float y;
  friend bool operator==(const LightningPoint&, const LightningPoint&) = default;
};

class ILightningSegment {
 public:
  virtual ~ILightningSegment() = default;
  virtual LightningPoint GetStart() const = 0;
  virtual LightningPoint GetEnd() const = 0;
  // The unit vector (-dy, dx) / length of the direction (dx, dy).
  virtual LightningPoint GetNormal() const = 0;
  virtual float GetLength() const = 0;
  virtual float GetHalfWidth() const = 0;
  // Distance from the point to the segment (not to the infinite line through it).
  virtual float DistanceTo(LightningPoint point) const = 0;
};

class LightningSegment final : public ILightningSegment {
 public:
  LightningSegment(LightningPoint start, LightningPoint end, float width);

  LightningPoint GetStart() const override { return start_; }
  LightningPoint GetEnd() const override { return end_; }
  LightningPoint GetNormal() const override;
  float GetLength() const override { return length_; }
  float GetHalfWidth() const override { return half_width_; }
  float DistanceTo(LightningPoint point) const override;

 private:
  LightningPoint start_;
  LightningPoint end_;
  LightningPoint direction_;  // end - start
  float length_;
  float half_width_;
};

using LightningBranch = std::vector<std::unique_ptr<ILightningSegment>>;
using LightningBranches = std::vector<std::unique_ptr<LightningBranch>>;

class ILightning {
 public:
  virtual ~ILightning() = default;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual int32_t GetColor() const = 0;
  // The start of segment 0 of branch 0; only meaningful for a bolt with at least one segment.
  virtual LightningPoint GetOrigin() const = 0;
  virtual const LightningBranches& GetBranches() const = 0;
};

class Lightning final : public ILightning {
 public:
  Lightning(LightningBranches branches, int32_t color);

  bool IsVisible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  int32_t GetColor() const override { return color_; }
  LightningPoint GetOrigin() const override;
  const LightningBranches& GetBranches() const override { return branches_; }

 private:
  bool visible_ = false;
  LightningBranches branches_;
  int32_t color_;
};
