// surface_template.h — precomputed drop-body and track patterns.
//
// A template is the pattern one drop of radius r, drawn out upward by b rows, writes onto the
// water: 2r columns by 2r + b rows, its centre at column r, row r + b. DropTemplate holds a
// domed body (heights up to r, normals x 64); TrackTemplate marks the wet track a moving drop
// leaves (height 1, normal (0, 0, 1)). Generate() computes heights, then normals, once.
#pragma once

#include <cstdint>
#include <memory>

#include "render/surface_records.h"

class SurfaceTemplate {
 public:
  SurfaceTemplate(int32_t radius, int32_t stretch);
  SurfaceTemplate(const SurfaceTemplate&) = delete;
  SurfaceTemplate& operator=(const SurfaceTemplate&) = delete;
  // Owners delete templates through the base class.
  virtual ~SurfaceTemplate() = default;

  void Generate();
  SurfaceRect PlacementRect(int32_t x, int32_t y) const;

  // Writes rows x columns points from template point (srcX, srcY) to `dest` (surface rows
  // destWidth points apart); points of height 0 leave the surface unchanged.
  virtual void CopyTo(int32_t srcX, int32_t srcY, int32_t columns, int32_t rows, SurfacePoint* dest,
                      int32_t destLeft, int32_t destTop, int32_t destWidth, int32_t destHeight) const;
  // Where the template is at least as tall as the surface: take its height, average normals.
  void BlendInto(int32_t srcX, int32_t srcY, int32_t columns, int32_t rows, SurfacePoint* dest,
                 int32_t destWidth) const;

  bool generated() const { return generated_; }
  int32_t offsetX() const { return offsetX_; }
  int32_t offsetY() const { return offsetY_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t radius() const { return radius_; }
  int32_t stretch() const { return stretch_; }
  const SurfacePoint& At(int32_t column, int32_t row) const { return points_[row * width_ + column]; }

 protected:
  virtual float ShapeHeight(float v) const = 0;

 private:
  void ComputeHeights();
  void ComputeNormals();

  bool generated_ = false;
  int32_t offsetX_;
  int32_t offsetY_;
  int32_t width_;
  int32_t height_;
  int32_t radius_;
  int32_t stretch_;
  std::unique_ptr<SurfacePoint[]> points_;
};

class DropTemplate final : public SurfaceTemplate {
 public:
  using SurfaceTemplate::SurfaceTemplate;

 protected:
  float ShapeHeight(float v) const override { return v; }
};

class TrackTemplate final : public SurfaceTemplate {
 public:
  using SurfaceTemplate::SurfaceTemplate;
  void CopyTo(int32_t srcX, int32_t srcY, int32_t columns, int32_t rows, SurfacePoint* dest, int32_t destLeft,
              int32_t destTop, int32_t destWidth, int32_t destHeight) const override;

 protected:
  float ShapeHeight(float v) const override { return v > 0 ? 1.0f : 0.0f; }
};
