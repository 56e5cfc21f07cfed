/*
 * Checks surface templates and the Surface they are stamped onto. A template built from a radius
 * and an extra length b reports its size and placement rectangle before Generate. After Generate
 * it holds a dome of heights that peaks at the radius, with fixed-point normals that are compared
 * here against a floating-point recomputation. Surface tests place and blend templates inside the
 * surface and past its edges, checking which points change and the clipped rectangle written to
 * out.
 */
#include "rain/surface.h"
#include "rain/surface_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<std::vector<int>> Heights(const SurfaceTemplate& t) {
  std::vector<std::vector<int>> rows(t.height(), std::vector<int>(t.width()));
  for (int i = 0; i < t.height(); ++i)
    for (int j = 0; j < t.width(); ++j) rows[i][j] = t.At(j, i).height;
  return rows;
}

TEST(SurfaceTemplate, GeometryFollowsRadiusAndStretch) {
  // Radius 3 and b 2 give width 2r = 6, height 2r + b = 8 and centre offset (r, r + b) = (3, 5).
  DropTemplate t(3, 2);
  EXPECT_FALSE(t.generated());
  EXPECT_EQ(t.offsetX(), 3);
  EXPECT_EQ(t.offsetY(), 5);
  EXPECT_EQ(t.width(), 6);
  EXPECT_EQ(t.height(), 8);
  t.Generate();
  EXPECT_TRUE(t.generated());
  // Placed at (10, 20), it covers columns 10 - 3 = 7 to 7 + 6 - 1 = 12 and rows 20 - 5 = 15 to 15
  // + 8 - 1 = 22. The rectangle lists left, the larger row, right, then the smaller row.
  EXPECT_EQ(t.PlacementRect(10, 20), (SurfaceRect{7, 22, 12, 15}));
}

TEST(SurfaceTemplate, HeightsOfTheSmallestBodies) {
  DropTemplate r1(1, 0);
  r1.Generate();
  // Row 0 and column 0 stay dry, and the single peak sits at (r, r): height 1 for radius 1 and
  // height 2 for radius 2.
  EXPECT_EQ(Heights(r1), (std::vector<std::vector<int>>{{0, 0}, {0, 1}}));

  DropTemplate r2(2, 0);
  r2.Generate();
  EXPECT_EQ(Heights(r2), (std::vector<std::vector<int>>{{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 2, 1}, {0, 1, 1, 1}}));
}

TEST(SurfaceTemplate, BodiesPeakAtTheirRadiusAndTracksCoverThem) {
  for (int r = 1; r <= 10; ++r) {
    for (int b = 0; b <= r; ++b) {
      DropTemplate body(r, b);
      TrackTemplate track(r, b);
      body.Generate();
      track.Generate();
      int tallest = 0;
      for (int i = 0; i < body.height(); ++i) {
        EXPECT_EQ(body.At(0, i).height, 0) << "column 0 is always dry";
        for (int j = 0; j < body.width(); ++j) {
          tallest = std::max<int>(tallest, body.At(j, i).height);
          // Track points are only 0 or 1, and every wet body point has a track point of 1, so a
          // track covers its body.
          EXPECT_LE(track.At(j, i).height, 1);
          if (body.At(j, i).height > 0) {
            EXPECT_EQ(track.At(j, i).height, 1);
            EXPECT_GE(body.At(j, i).normal_z, 0);
          }
        }
      }
      EXPECT_EQ(tallest, r) << "r=" << r << " b=" << b;
      EXPECT_EQ(body.At(r, r + b).height, r) << "the centre is the top";
    }
  }
}

// The normal algorithm again, written out directly in floating point where it is exact, for a
// template's heights; it must agree with the integer generator.
std::vector<SurfacePoint> IndependentNormals(const SurfaceTemplate& t) {
  const int w = t.width(), h = t.height(), r = t.radius();
  // Depth below the peak, at 4 * 1024 per unit of height; the stored height is read as int8_t.
  auto z = [&](int j, int i) { return 4.0 * (r - static_cast<int8_t>(t.At(j, i).height)) * 1024.0; };
  std::vector<SurfacePoint> out(w * h);
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      long long sx = 0, sy = 0, sz = 0, n = 0;
      // Adds the unit normal, scaled to 1024, of the triangle from this point to two neighbours:
      // the cross product in 1024 fixed point, floored back by 1024, then divided by its length.
      auto tri = [&](int ja, int ia, int jb, int ib) {
        const double ax = (ja - j) * 1024.0, ay = (ia - i) * 1024.0, az = z(ja, ia) - z(j, i);
        const double bx = (jb - j) * 1024.0, by = (ib - i) * 1024.0, bz = z(jb, ib) - z(j, i);
        long long cx = static_cast<long long>(ay * bz - az * by);
        long long cy = static_cast<long long>(az * bx - ax * bz);
        long long cz = static_cast<long long>(ax * by - ay * bx);
        cx = static_cast<long long>(std::floor(cx / 1024.0));
        cy = static_cast<long long>(std::floor(cy / 1024.0));
        cz = static_cast<long long>(std::floor(cz / 1024.0));
        const long long len = static_cast<long long>(std::sqrt(double(cx * cx + cy * cy + cz * cz)));
        sx += cx * 1024 / len, sy += cy * 1024 / len, sz += cz * 1024 / len, ++n;
      };
      // Up to four triangles, one for each pair of adjacent neighbours going round the point; edge
      // points get fewer and a corner gets only one.
      if (i > 0 && j > 0) tri(j - 1, i, j, i - 1);
      if (i > 0 && j < w - 1) tri(j, i - 1, j + 1, i);
      if (i < h - 1 && j < w - 1) tri(j + 1, i, j, i + 1);
      if (i < h - 1 && j > 0) tri(j, i + 1, j - 1, i);
      // The mean normal with x and y doubled, renormalised to 1024 and floored after dividing by
      // 16, so no component can exceed 64.
      const long long ax = sx / n * 2, ay = sy / n * 2, az = sz / n;
      const long long len = static_cast<long long>(std::sqrt(double(ax * ax + ay * ay + az * az)));
      out[i * w + j] = SurfacePoint{t.At(j, i).height, static_cast<int8_t>(static_cast<long long>(std::floor(ax * 1024 / len / 16.0))),
                                    static_cast<int8_t>(static_cast<long long>(std::floor(ay * 1024 / len / 16.0))),
                                    static_cast<int8_t>(static_cast<long long>(std::floor(az * 1024 / len / 16.0)))};
    }
  }
  return out;
}

TEST(SurfaceTemplate, NormalsMatchAnIndependentComputation) {
  for (auto [r, b] : {std::pair{2, 0}, std::pair{3, 1}, std::pair{5, 5}}) {
    DropTemplate t(r, b);
    t.Generate();
    const auto expected = IndependentNormals(t);
    for (int i = 0; i < t.height(); ++i)
      for (int j = 0; j < t.width(); ++j) {
        const SurfacePoint& got = t.At(j, i);
        const SurfacePoint& want = expected[i * t.width() + j];
        EXPECT_EQ(got.normal_x, want.normal_x) << "r=" << r << " b=" << b << " at " << j << "," << i;
        EXPECT_EQ(got.normal_y, want.normal_y) << "r=" << r << " b=" << b << " at " << j << "," << i;
        EXPECT_EQ(got.normal_z, want.normal_z) << "r=" << r << " b=" << b << " at " << j << "," << i;
      }
  }
  // A flat neighbourhood points straight up; the slope of the dome tilts the normal outward.
  DropTemplate t(2, 0);
  t.Generate();
  // Point (0, 0) of radius 2 has only dry neighbours. Its one triangle gives (0, 0, 1024), which
  // maps to 0, 0 and 1024 / 16 = 64.
  EXPECT_EQ(t.At(0, 0).normal_x, 0);
  EXPECT_EQ(t.At(0, 0).normal_z, 64);
  // z is depth below the peak, so the x component is minus the depth's slope along x.
  EXPECT_GT(t.At(1, 2).normal_x, 0) << "left of the peak the depth falls along x";
  EXPECT_LT(t.At(3, 2).normal_x, 0) << "right of the peak it rises";
}

class SurfacePlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    body.Generate();
    track.Generate();
  }
  Surface surface{20, 10};
  DropTemplate body{3, 1};   // 6 x 7, centre at (3, 4)
  TrackTemplate track{3, 1};
};

TEST_F(SurfacePlacement, WhollyOutsideWritesNothing) {
  struct Case {
    const char* side;
    int x, y;
  };
  // Each position puts the 6 x 7 rectangle wholly off one side: x = -4 spans columns -7 to -2, and
  // y = 14 starts at row 10 of a 10-row surface.
  for (const Case& c : {Case{"left", -4, 5}, Case{"right", 23, 5}, Case{"above", 10, -3}, Case{"below", 10, 14}}) {
    SurfaceRect out{1, 2, 3, 4};
    surface.PlaceTemplate(c.x, c.y, body, &out);
    EXPECT_EQ(out, (SurfaceRect{0, 0, 0, 0})) << c.side;
    surface.BlendTemplate(c.x, c.y, body, &out);
    EXPECT_EQ(out, (SurfaceRect{0, 0, 0, 0})) << c.side;
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(surface.HeightAt(x, y), 0);
}

TEST_F(SurfacePlacement, OverhangWritesOnlyTheInsideFromTheMatchingPoints) {
  SurfaceRect out;
  surface.PlaceTemplate(1, 2, body, &out);  // unclipped: left -2, top -2, right 3, bottom 4
  EXPECT_EQ(out, (SurfaceRect{0, 4, 3, 0}));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // Surface point (x, y) takes template point (x + 2, y + 2) because the template's corner
      // sits at (-2, -2); only wet template points are expected to be written.
      const int tx = x + 2, ty = y + 2;
      const bool inside = x <= 3 && y <= 4;
      const SurfacePoint want = inside && body.At(tx, ty).height ? body.At(tx, ty) : SurfacePoint{};
      const SurfacePoint& got = surface.At(x, y);
      ASSERT_EQ(got.height, want.height) << x << "," << y;
      ASSERT_EQ(got.normal_x, want.normal_x) << x << "," << y;
      ASSERT_EQ(got.normal_z, want.normal_z) << x << "," << y;
    }
  surface.PlaceTemplate(19, 9, body, &out);  // overhangs right and bottom
  // At (19, 9) the unclipped rectangle spans columns 16 to 21 and rows 5 to 11, and is cut to the
  // last column, 19, and the last row, 9.
  EXPECT_EQ(out, (SurfaceRect{16, 9, 19, 5}));
}

TEST_F(SurfacePlacement, TracksMarkAndNeverEraseAndBlendAveragesOnlyWhereTaller) {
  SurfaceRect out;
  surface.PlaceTemplate(10, 5, body, &out);
  // Stamping the track over the body leaves every wet point at height 1 with normal_x 0 and
  // normal_z 1.
  surface.PlaceTemplate(10, 5, track, &out);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const SurfacePoint& p = surface.At(x, y);
      if (p.height) {
        EXPECT_EQ(p.height, 1);
        EXPECT_EQ(p.normal_z, 1);
        EXPECT_EQ(p.normal_x, 0);
      }
    }

  // Blending over dry ground: the template's heights and half its normals.
  Surface dry(20, 10);
  dry.BlendTemplate(10, 5, body, &out);
  for (int ty = 0; ty < body.height(); ++ty)
    for (int tx = 0; tx < body.width(); ++tx) {
      const SurfacePoint& t = body.At(tx, ty);
      const SurfacePoint& s = dry.At(10 - 3 + tx, 5 - 4 + ty);
      if (t.height == 0) {
        EXPECT_EQ(s.height, 0);
        continue;
      }
      EXPECT_EQ(s.height, t.height);
      EXPECT_EQ(s.normal_x, t.normal_x / 2);
      EXPECT_EQ(s.normal_y, t.normal_y / 2);
      EXPECT_EQ(s.normal_z, t.normal_z / 2);
    }

  // Over a taller body nothing changes; height-0 template points never erase.
  Surface tall(20, 10);
  DropTemplate big(6, 0);
  big.Generate();
  tall.PlaceTemplate(10, 5, big, &out);
  std::vector<SurfacePoint> before(tall.points(), tall.points() + 200);
  DropTemplate small(1, 0);
  small.Generate();
  // A radius-1 body blended into the radius-6 body changes no point, since the surface there is
  // already taller.
  tall.BlendTemplate(10, 5, small, &out);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(tall.points()[i].height, before[i].height) << i % 20 << "," << i / 20;
    EXPECT_EQ(tall.points()[i].normal_x, before[i].normal_x) << i % 20 << "," << i / 20;
  }
  tall.PlaceTemplate(10, 5, small, &out);  // three dry points over the big body, one wet
  // The 2 x 2 template spans columns 9 to 10 and rows 4 to 5. Only (10, 5) is wet, so Place sets
  // that point to height 1 even over the taller body, and its dry points leave the big body
  // untouched.
  EXPECT_EQ(out, (SurfaceRect{9, 5, 10, 4}));
  for (int i = 0; i < 200; ++i) {
    const int x = i % 20, y = i / 20;
    EXPECT_EQ(tall.points()[i].height, x == 10 && y == 5 ? 1 : before[i].height) << x << "," << y;
  }
}

TEST(Surface, ClearDriesEverything) {
  Surface surface(8, 8);
  DropTemplate t(3, 0);
  t.Generate();
  SurfaceRect out;
  surface.PlaceTemplate(4, 4, t, &out);
  EXPECT_GT(surface.HeightAt(4, 4), 0);
  surface.Clear();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(surface.HeightAt(x, y), 0);
}

}  // namespace
