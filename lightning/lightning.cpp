/*
 * Implements the immutable straight segment, which works out its direction, length and half width
 * once at construction, and the bolt, which owns its branches and reports the point where it
 * starts.
 */
#include "lightning/lightning.h"

#include <cmath>

LightningSegment::LightningSegment(LightningPoint start, LightningPoint end, float width)
    : start_(start),
      end_(end),
      direction_{end.x - start.x, end.y - start.y},
      length_(std::sqrt(direction_.x * direction_.x + direction_.y * direction_.y)),
      half_width_(width * 0.5f) {}

LightningPoint LightningSegment::GetNormal() const {
  return {-direction_.y / length_, direction_.x / length_};
}

float LightningSegment::DistanceTo(LightningPoint point) const {
  const float px = point.x - start_.x;
  const float py = point.y - start_.y;
  // t is the point's projection as a fraction of the segment. With start (0,0), end (10,0) and
  // point (5,3), t is 0.5 and the result is |5·0 − 3·10| / 10 = 3.
  const float t = (px * direction_.x + py * direction_.y) / (length_ * length_);
  if (t > 0.0f && t < 1.0f) return std::fabs(px * direction_.y - py * direction_.x) / length_;
  // Outside the open interval (0, 1) the nearest point is an endpoint. A t of exactly 0 or 1 also
  // lands here and gives the same distance.
  const LightningPoint nearest = t >= 1.0f ? end_ : start_;
  return std::hypot(point.x - nearest.x, point.y - nearest.y);
}

Lightning::Lightning(LightningBranches branches, int32_t color)
    : branches_(std::move(branches)), color_(color) {}

LightningPoint Lightning::GetOrigin() const {
  // An empty bolt or an empty first branch gives (0, 0) instead of reading a segment that does not
  // exist.
  if (branches_.empty() || branches_.front()->empty()) return {0.0f, 0.0f};
  return branches_.front()->front()->GetStart();
}
