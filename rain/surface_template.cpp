/*
 * Builds a drop shape, with a height and a normal for each point, and stamps it onto a surface.
 * The grid is 2r wide and 2r + stretch tall, anchored at column r and row r + stretch, so the
 * stretch rows lie above the centre. Generate computes the heights, then the normals from those
 * heights, and ignores repeat calls. CopyTo overwrites points where the template is non-zero,
 * TrackTemplate writes one fixed point instead, and BlendInto keeps the higher water and averages
 * the normals.
 */
#include "rain/surface_template.h"

#include <cmath>

// The trailing () zeroes the grid, so until Generate runs every point has height 0 and changes
// nothing when copied or blended.
SurfaceTemplate::SurfaceTemplate(int32_t radius, int32_t stretch)
    : offsetX_(radius),
      offsetY_(radius + stretch),
      width_(2 * radius),
      height_(2 * radius + stretch),
      radius_(radius),
      stretch_(stretch),
      points_(new SurfacePoint[static_cast<size_t>(2 * radius) * (2 * radius + stretch)]()) {}

void SurfaceTemplate::Generate() {
  if (generated_) return;
  ComputeHeights();
  ComputeNormals();
  generated_ = true;
}

SurfaceRect SurfaceTemplate::PlacementRect(int32_t x, int32_t y) const {
  const int32_t left = x - offsetX_;
  const int32_t top = y - offsetY_;
  // SurfaceRect takes left, bottom, right, top. For r 3 and stretch 2 placed at (10, 20), this
  // gives left 7, top 15, right 12 and bottom 22.
  return SurfaceRect{left, top + height_ - 1, left + width_ - 1, top};
}

// The body is a circle of radius r below the centre row and an ellipse r + b tall above it,
// tapering linearly to half height at its upper end. Single precision where the shape was
// designed in it; every conversion to an integer truncates.
void SurfaceTemplate::ComputeHeights() {
  const int32_t r = radius_;
  // c is r / (r + stretch), so half_height is r + stretch, the centre row. With r 4 and stretch 4,
  // c is 0.5, the upper ellipse is 8 tall, and factor falls from 1 at the centre row to 0.5 at row
  // 0.
  const float c = static_cast<float>(static_cast<double>(r) / static_cast<double>(r + stretch_));
  const float half_height = static_cast<float>(r) / c;
  for (int32_t i = 0; i < height_; ++i) {
    const float e = static_cast<float>(static_cast<float>(i) - half_height);
    const double factor = e < 0 ? 1.0 + e * 0.5 / half_height : 1.0;
    const float h2 = e > 0 ? e * e : e * e * c * c;
    for (int32_t j = 0; j < width_; ++j) {
      const int32_t dx = j - r;
      const float l = static_cast<float>(r * r - dx * dx) - h2;
      const float v = l > 0 ? static_cast<float>(factor * std::sqrt(static_cast<double>(l))) : 0.0f;
      points_[i * width_ + j].height = static_cast<uint8_t>(static_cast<int32_t>(ShapeHeight(v)));
    }
  }
}

namespace {
struct Vec {
  int64_t x, y, z;
};

Vec Cross(const Vec& a, const Vec& b) {
  return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int64_t Length(const Vec& v) {
  return static_cast<int64_t>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z)));
}
}  // namespace

// Each point's normal is the average of the normals of the (up to four) triangles it forms with
// its neighbours on a 1024 lattice, with the tilt doubled to exaggerate the bending.
void SurfaceTemplate::ComputeNormals() {
  const int32_t r = radius_;
  auto lattice = [&](int32_t j, int32_t i) {
    const int32_t h = static_cast<int8_t>(points_[i * width_ + j].height);
    return Vec{j * 1024, i * 1024, 4 * (r - h) * 1024};
  };
  auto minus = [](const Vec& a, const Vec& b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto unit1024 = [](Vec n) {
    // Shifting the cross product down by 10 bits keeps the squared length within int64. The
    // components are then scaled back so the vector is about 1024 long.
    n = Vec{n.x >> 10, n.y >> 10, n.z >> 10};
    const int64_t len = Length(n);
    return Vec{(n.x << 10) / len, (n.y << 10) / len, (n.z << 10) / len};
  };

  for (int32_t i = 0; i < height_; ++i) {
    for (int32_t j = 0; j < width_; ++j) {
      const Vec p = lattice(j, i);
      Vec sum{0, 0, 0};
      int64_t n = 0;
      auto add = [&](const Vec& a, const Vec& b) {
        const Vec t = unit1024(Cross(minus(a, p), minus(b, p)));
        sum = Vec{sum.x + t.x, sum.y + t.y, sum.z + t.z};
        ++n;
      };
      // Each pair goes round p in the same rotation, so every triangle normal faces the same side.
      // A corner point has one triangle and an edge point has two.
      if (i > 0 && j > 0) add(lattice(j - 1, i), lattice(j, i - 1));
      if (i > 0 && j < width_ - 1) add(lattice(j, i - 1), lattice(j + 1, i));
      if (i < height_ - 1 && j < width_ - 1) add(lattice(j + 1, i), lattice(j, i + 1));
      if (i < height_ - 1 && j > 0) add(lattice(j, i + 1), lattice(j - 1, i));

      // Doubling only x and y steepens the tilt. After scaling to length 1024 and shifting right
      // by 4, each component lies within about -64 to 64.
      Vec avg{sum.x / n * 2, sum.y / n * 2, sum.z / n};
      const int64_t len = Length(avg);
      SurfacePoint& point = points_[i * width_ + j];
      point.normal_x = static_cast<int8_t>((avg.x * 1024 / len) >> 4);
      point.normal_y = static_cast<int8_t>((avg.y * 1024 / len) >> 4);
      point.normal_z = static_cast<int8_t>((avg.z * 1024 / len) >> 4);
    }
  }
}

void SurfaceTemplate::CopyTo(int32_t srcX, int32_t srcY, int32_t columns, int32_t rows, SurfacePoint* dest,
                             int32_t, int32_t, int32_t destWidth, int32_t) const {
  for (int32_t row = 0; row < rows; ++row) {
    const SurfacePoint* from = &points_[(srcY + row) * width_ + srcX];
    SurfacePoint* to = dest + row * destWidth;
    for (int32_t column = 0; column < columns; ++column)
      if (from[column].height != 0) to[column] = from[column];
  }
}

void TrackTemplate::CopyTo(int32_t srcX, int32_t srcY, int32_t columns, int32_t rows, SurfacePoint* dest,
                           int32_t, int32_t, int32_t destWidth, int32_t) const {
  // Every marked point gets the same kTrack value, whatever the template's normals are.
  constexpr SurfacePoint kTrack{1, 0, 0, 1};
  for (int32_t row = 0; row < rows; ++row) {
    SurfacePoint* to = dest + row * destWidth;
    for (int32_t column = 0; column < columns; ++column)
      if (At(srcX + column, srcY + row).height != 0) to[column] = kTrack;
  }
}

void SurfaceTemplate::BlendInto(int32_t srcX, int32_t srcY, int32_t columns, int32_t rows, SurfacePoint* dest,
                                int32_t destWidth) const {
  for (int32_t row = 0; row < rows; ++row) {
    const SurfacePoint* from = &points_[(srcY + row) * width_ + srcX];
    SurfacePoint* to = dest + row * destWidth;
    for (int32_t column = 0; column < columns; ++column) {
      const SurfacePoint& t = from[column];
      SurfacePoint& s = to[column];
      // A template point lower than the water already there is skipped. Otherwise each normal
      // component becomes the mean, truncated toward zero: 10 and -3 give 3.
      if (t.height == 0 || t.height < s.height) continue;
      s.height = t.height;
      s.normal_x = static_cast<int8_t>((s.normal_x + t.normal_x) / 2);
      s.normal_y = static_cast<int8_t>((s.normal_y + t.normal_y) / 2);
      s.normal_z = static_cast<int8_t>((s.normal_z + t.normal_z) / 2);
    }
  }
}
