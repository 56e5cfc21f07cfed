/*
 * Turns a bolt's branches into a textured triangle list and measures the pixel rectangles it
 * covers. For each branch, BuildLightningMesh asks MeshBuilder for a start cap, one piece per
 * segment and an end cap. Each AddPiece call appends eight vertices, plus eighteen indices offset
 * by the vertex count before the call. Colour and the depth fields are then set on every vertex.
 * Bounds rounds a vertex range to pixels; MeshBounds, PieceBounds and ClipBounds build on it.
 */
#include "lightning/lightning_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace {

constexpr float kStartCapLength = 29.0f;
constexpr float kEndCapLength = 42.0f;
constexpr float kStartCapUA = 1.0f;
constexpr float kStartCapUB = 0.88671875f;
constexpr float kEndCapUA = 0.8359375f;
constexpr float kEndCapUB = 1.0f;
constexpr float kTextureLength = 256.0f;

// v across the strip for P0 .. P7.
constexpr std::array<float, 8> kV = {0.59375f, 0.40625f, 0.40625f, 0.59375f,
                                     1.0f,     0.0f,     0.0f,     1.0f};
// core 1, core 2, glow on the normal side 1 and 2, glow on the opposite side 1 and 2.
constexpr std::array<uint16_t, kLightningIndicesPerPiece> kPieceIndices = {
    0, 1, 2, 0, 2, 3, 4, 3, 7, 4, 0, 3, 1, 6, 2, 1, 5, 6};

LightningPoint operator+(LightningPoint a, LightningPoint b) { return {a.x + b.x, a.y + b.y}; }
LightningPoint operator-(LightningPoint a, LightningPoint b) { return {a.x - b.x, a.y - b.y}; }
LightningPoint operator*(float s, LightningPoint a) { return {s * a.x, s * a.y}; }

// Divides by the segment's length, so the segment must have non-zero length.
LightningPoint UnitDirection(const ILightningSegment& segment) {
  return (1.0f / segment.GetLength()) * (segment.GetEnd() - segment.GetStart());
}

class MeshBuilder {
 public:
  explicit MeshBuilder(LightningMesh& mesh) : mesh_(mesh) {}

  // A piece from a to b across the segment's core and glow. With `joined`, the piece starts on
  // the last piece's far edge instead of its own.
  void AddPiece(const ILightningSegment& segment, LightningPoint a, LightningPoint b, float u_a,
                float u_b, bool joined) {
    const LightningPoint n = segment.GetNormal();
    const LightningPoint core = segment.GetHalfWidth() * n;
    const LightningPoint glow = kLightningGlowWidth * n;
    std::array<LightningPoint, 8> p;
    // Joining reads the last eight vertices, which must be the previous body piece. That piece's
    // far edge (p3, p2) and outer glow (p7, p6) become this piece's near edge, so the shared
    // positions match exactly.
    if (joined) {
      const LightningVertex* previous = &mesh_.vertices[mesh_.vertices.size() - 8];
      p[0] = {previous[3].sx, previous[3].sy};
      p[1] = {previous[2].sx, previous[2].sy};
      p[4] = {previous[7].sx, previous[7].sy};
      p[5] = {previous[6].sx, previous[6].sy};
    } else {
      // Near edge: p0 lies on the normal side and p1 on the opposite side, each with its glow
      // vertex one glow width further out.
      p[0] = a + core;
      p[1] = a - core;
      p[4] = p[0] + glow;
      p[5] = p[1] - glow;
    }
    // The far edge is wound so that p0, p1, p2, p3 go round the core quad.
    p[2] = b - core;
    p[3] = b + core;
    p[6] = p[2] - glow;
    p[7] = p[3] + glow;

    // Stays below 65536 because of the size check in BuildLightningMesh.
    const auto k = static_cast<uint16_t>(mesh_.vertices.size());
    for (int i = 0; i < 8; ++i) {
      // Near-edge vertices take u_a and far-edge ones take u_b; v comes from kV, by vertex
      // position.
      const bool at_a = i == 0 || i == 1 || i == 4 || i == 5;
      mesh_.vertices.push_back({p[i].x, p[i].y, 0.0f, 0.0f, 0, 0, at_a ? u_a : u_b, kV[i]});
    }
    for (uint16_t index : kPieceIndices) mesh_.indices.push_back(static_cast<uint16_t>(k + index));
  }

 private:
  LightningMesh& mesh_;
};

}  // namespace

LightningMesh BuildLightningMesh(const ILightning& bolt) {
  LightningMesh mesh;
  MeshBuilder builder(mesh);
  constexpr size_t kIndexLimit = size_t{std::numeric_limits<uint16_t>::max()} + 1;
  for (const auto& branch : bolt.GetBranches()) {
    if (branch->empty()) continue;
    // 16-bit indices: a branch that would not fit is left out whole (no real screen gets near).
    if (mesh.vertices.size() + (branch->size() + 2) * kLightningVerticesPerPiece > kIndexLimit)
      break;
    const ILightningSegment& first = *branch->front();
    const ILightningSegment& last = *branch->back();
    // The start cap reaches 29 pixels back along the first segment's direction and ends at its
    // start.
    builder.AddPiece(first, first.GetStart() - kStartCapLength * UnitDirection(first),
                     first.GetStart(), kStartCapUA, kStartCapUB, false);
    // The first body piece builds its own near edge rather than copying the start cap's.
    bool joined = false;
    for (const auto& segment : *branch) {
      // Body u runs from 0 to length / 256, so a 64-pixel segment ends at u = 0.25.
      builder.AddPiece(*segment, segment->GetStart(), segment->GetEnd(), 0.0f,
                       segment->GetLength() / kTextureLength, joined);
      joined = true;
    }
    // The end cap reaches 42 pixels past the last segment's end and is not joined.
    builder.AddPiece(last, last.GetEnd(), last.GetEnd() + kEndCapLength * UnitDirection(last),
                     kEndCapUA, kEndCapUB, false);
  }

  const auto color = static_cast<uint32_t>(bolt.GetColor());
  // Swaps red and blue and sets full alpha: 0x00FF8040 becomes 0xFF4080FF.
  const uint32_t diffuse = 0xFF000000u | (color & 0xFFu) << 16 | (color & 0xFF00u) |
                           (color >> 16 & 0xFFu);
  for (LightningVertex& vertex : mesh.vertices) {
    vertex.sz = 0.5f;
    vertex.rhw = 0.1f;
    vertex.diffuse = diffuse;
    vertex.specular = 0xFF000000u;
  }
  return mesh;
}

namespace {

LightningBounds Bounds(std::span<const LightningVertex> vertices) {
  // An empty range gives the all-zero rectangle, which IsEmpty reports as empty.
  if (vertices.empty()) return {0, 0, 0, 0};
  auto min_x = static_cast<int32_t>(vertices.front().sx);
  auto min_y = static_cast<int32_t>(vertices.front().sy);
  int32_t max_x = min_x;
  int32_t max_y = min_y;
  for (const LightningVertex& vertex : vertices) {
    // Rounded, and truncated as the rasterisers take them: a vertex at 100.5 rounds to 101,
    // but the triangle it spans starts at column 100.
    const auto x = static_cast<int32_t>(vertex.sx + 0.5f);
    const auto y = static_cast<int32_t>(vertex.sy + 0.5f);
    min_x = std::min({min_x, x, static_cast<int32_t>(vertex.sx)});
    max_x = std::max(max_x, x);
    min_y = std::min({min_y, y, static_cast<int32_t>(vertex.sy)});
    max_y = std::max(max_y, y);
  }
  // Right and bottom lie one past the largest rounded position, so a vertex at x = 100.5 gives
  // left 100 and right 102.
  return {min_x, min_y, max_x + 1, max_y + 1};
}

}  // namespace

LightningBounds MeshBounds(const LightningMesh& mesh) { return Bounds(mesh.vertices); }

std::vector<LightningBounds> PieceBounds(const LightningMesh& mesh) {
  std::vector<LightningBounds> pieces;
  const std::span<const LightningVertex> vertices = mesh.vertices;
  // Steps eight vertices at a time, which in BuildLightningMesh's output is one cap or body piece
  // each.
  for (size_t k = 0; k + kLightningVerticesPerPiece <= vertices.size();
       k += kLightningVerticesPerPiece)
    pieces.push_back(Bounds(vertices.subspan(k, kLightningVerticesPerPiece)));
  return pieces;
}

LightningBounds ClipBounds(const LightningBounds& bounds, int32_t width, int32_t height) {
  LightningBounds clipped{std::max(bounds.left, 0), std::max(bounds.top, 0),
                          std::min(bounds.right, width), std::min(bounds.bottom, height)};
  // A rectangle wholly outside the target becomes all zero, so it compares equal to an empty
  // mesh's bounds.
  if (clipped.IsEmpty()) return {0, 0, 0, 0};
  return clipped;
}
