#include <gtest/gtest.h>

#include <cmath>

#include "lightning/lightning_mesh.h"

namespace {

// A bolt of one branch through the given points.
Lightning Bolt(std::vector<LightningPoint> points, float width, int32_t color = 0x00FFFFFF) {
  LightningBranches branches;
  branches.push_back(std::make_unique<LightningBranch>());
  for (size_t i = 1; i < points.size(); ++i)
    branches[0]->push_back(std::make_unique<LightningSegment>(points[i - 1], points[i], width));
  return Lightning(std::move(branches), color);
}

LightningPoint At(const LightningVertex& vertex) { return {vertex.sx, vertex.sy}; }

TEST(LightningMesh, OneVerticalSegmentGetsBothCapsAndTheBody) {
  const LightningMesh mesh = BuildLightningMesh(Bolt({{100, 0}, {100, 20}}, 6.0f, 0x00332211));
  ASSERT_EQ(mesh.vertices.size(), 24u);
  ASSERT_EQ(mesh.indices.size(), 54u);

  // Piece by piece: (A y, B y, u at A, u at B). The normal (-1, 0) puts P0 and P3 left.
  struct Piece {
    float a_y, b_y, u_a, u_b;
  };
  const Piece pieces[] = {{-29, 0, 1.0f, 0.88671875f},
                          {0, 20, 0.0f, 20.0f / 256},
                          {20, 62, 0.8359375f, 1.0f}};
  const float x[8] = {97, 103, 103, 97, 71, 129, 129, 71};
  const float v[8] = {0.59375f, 0.40625f, 0.40625f, 0.59375f, 1.0f, 0.0f, 0.0f, 1.0f};
  const bool at_a[8] = {true, true, false, false, true, true, false, false};
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < 8; ++i) {
      const LightningVertex& vertex = mesh.vertices[p * 8 + i];
      SCOPED_TRACE(testing::Message() << "piece " << p << " P" << i);
      EXPECT_FLOAT_EQ(vertex.sx, x[i]);
      EXPECT_FLOAT_EQ(vertex.sy, at_a[i] ? pieces[p].a_y : pieces[p].b_y);
      EXPECT_FLOAT_EQ(vertex.tu, at_a[i] ? pieces[p].u_a : pieces[p].u_b);
      EXPECT_FLOAT_EQ(vertex.tv, v[i]);
      EXPECT_EQ(vertex.sz, 0.5f);
      EXPECT_EQ(vertex.rhw, 0.1f);
      EXPECT_EQ(vertex.diffuse, 0xFF112233u);
      EXPECT_EQ(vertex.specular, 0xFF000000u);
    }
  }
  const uint16_t piece[18] = {0, 1, 2, 0, 2, 3, 4, 3, 7, 4, 0, 3, 1, 6, 2, 1, 5, 6};
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 18; ++i) EXPECT_EQ(mesh.indices[p * 18 + i], piece[i] + 8 * p);
}

TEST(LightningMesh, ConsecutiveSegmentsShareTheirJoiningVertices) {
  // A bend: the second piece starts on the first piece's far edge, on both sides.
  const LightningMesh mesh =
      BuildLightningMesh(Bolt({{100, 0}, {100, 20}, {115, 40}, {110, 60}}, 6.0f));
  ASSERT_EQ(mesh.vertices.size(), 5u * 8);
  for (int piece = 2; piece <= 3; ++piece) {
    const LightningVertex* previous = &mesh.vertices[(piece - 1) * 8];
    const LightningVertex* current = &mesh.vertices[piece * 8];
    EXPECT_EQ(At(current[0]), At(previous[3]));
    EXPECT_EQ(At(current[1]), At(previous[2]));
    EXPECT_EQ(At(current[4]), At(previous[7]));
    EXPECT_EQ(At(current[5]), At(previous[6]));
    EXPECT_EQ(current[0].tu, 0.0f);
  }
  // The second segment's far edge lies on its own normal (-0.8, 0.6) at (115, 40).
  const LightningVertex* second = &mesh.vertices[2 * 8];
  EXPECT_FLOAT_EQ(second[3].sx, 115 - 3 * 0.8f);
  EXPECT_FLOAT_EQ(second[3].sy, 40 + 3 * 0.6f);
  EXPECT_FLOAT_EQ(second[7].sx, 115 - 29 * 0.8f);
  EXPECT_FLOAT_EQ(second[2].tu, 25.0f / 256);
  // The end cap continues the last segment along its direction (-0.25, 1) / |..|.
  const LightningVertex* end_cap = &mesh.vertices[4 * 8];
  EXPECT_NEAR(end_cap[3].sy - end_cap[0].sy, 42.0f * 20 / std::hypot(5.0f, 20.0f), 1e-4);
}

TEST(LightningMesh, EmptyBranchesAddNothing) {
  LightningBranches branches;
  branches.push_back(std::make_unique<LightningBranch>());
  const Lightning empty(std::move(branches), 0);
  const LightningMesh mesh = BuildLightningMesh(empty);
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.indices.empty());
  EXPECT_EQ(MeshBounds(mesh), (LightningBounds{0, 0, 0, 0}));
}

TEST(LightningMesh, BoundsHoldEveryVertexBothRoundedAndTruncated) {
  auto mesh_of = [](std::vector<LightningPoint> points) {
    LightningMesh mesh;
    for (LightningPoint p : points) mesh.vertices.push_back({p.x, p.y, 0.5f, 0.1f, 0, 0, 0, 0});
    return mesh;
  };
  struct Case {
    std::vector<LightningPoint> points;
    LightningBounds bounds;
  };
  const Case cases[] = {
      // 10.7 rounds to 11 but the rasterisers start its triangles at column 10, whichever
      // vertex comes first; 7.6 rounds to 8 and the box reaches one past it.
      {{{10.7f, 5.2f}, {20.4f, 7.6f}}, {10, 5, 21, 9}},
      {{{20.4f, 7.6f}, {10.7f, 5.2f}}, {10, 5, 21, 9}},
      {{{100.5f, 10.5f}, {100.5f, 20.0f}}, {100, 10, 102, 21}},
      // Truncation goes towards zero: -3.7 -> -3 and -3.2 -> -3; -0.2 -> 0, 0.3 -> 0.
      {{{-3.7f, -0.2f}, {4.0f, 2.0f}}, {-3, 0, 5, 3}},
      {{{1.0f, 1.0f}}, {1, 1, 2, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(MeshBounds(mesh_of(c.points)), c.bounds);
  // The vertical segment: glow from x 71 to 129, caps from y -29 to 62; piece by piece, the
  // start cap, the body and the end cap.
  const LightningMesh vertical = BuildLightningMesh(Bolt({{100, 0}, {100, 20}}, 6.0f));
  EXPECT_EQ(MeshBounds(vertical), (LightningBounds{71, -29, 130, 63}));
  EXPECT_EQ(PieceBounds(vertical), (std::vector<LightningBounds>{
                                       {71, -29, 130, 1}, {71, 0, 130, 21}, {71, 20, 130, 63}}));
}

TEST(LightningMesh, ClipBoundsKeepsOnlyTheInside) {
  struct Case {
    LightningBounds bounds, clipped;
  };
  const Case cases[] = {
      {{71, -29, 130, 63}, {71, 0, 130, 63}},
      {{-10, -10, 700, 500}, {0, 0, 640, 480}},
      {{600, 400, 700, 500}, {600, 400, 640, 480}},
      {{640, 0, 700, 10}, {0, 0, 0, 0}},  // wholly outside
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipBounds(c.bounds, 640, 480), c.clipped);
}

}  // namespace
