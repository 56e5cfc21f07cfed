// lightning_mesh.h — the triangle mesh that draws a bolt, and its bounding rectangle.
//
// Provides:
//   LightningVertex    a screen-space, pre-lit vertex: sx, sy, sz, rhw, diffuse, specular, tu, tv
//   LightningMesh      vertices plus a 16-bit triangle-list index array
//   BuildLightningMesh every branch as one strip: a start cap, one body piece per segment, an end
//                      cap; each piece is a core quad as wide as its segment and a 26-pixel glow
//                      band on either side (8 vertices, 6 triangles)
//   MeshBounds         the pixel rectangle that the mesh may touch
//
// The texture coordinate v runs across the strip (glow 0..0.40625, core to 0.59375, glow to 1);
// u runs along it, one texel per pixel of length for the body. Consecutive body pieces of one
// branch repeat the joining vertices of the previous piece exactly, so the strip has no crack at
// bends. Colours: the bolt's 0x00BBGGRR becomes diffuse 0xFFRRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "lightning/lightning.h"

struct LightningVertex {
  float sx;
  float sy;
  float sz;
  float rhw;
  uint32_t diffuse;   // 0xAARRGGBB
  uint32_t specular;  // 0xAARRGGBB
  float tu;
  float tv;
};
static_assert(sizeof(LightningVertex) == 32, "LightningVertex is the 32-byte pre-lit vertex");

struct LightningMesh {
  std::vector<LightningVertex> vertices;
  std::vector<uint16_t> indices;  // triangle list
};

// Pixel rectangle; right and bottom lie one past the last pixel. All zero for an empty mesh.
struct LightningBounds {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const LightningBounds&, const LightningBounds&) = default;
};

inline constexpr float kLightningGlowWidth = 26.0f;
inline constexpr int kLightningVerticesPerPiece = 8;
inline constexpr int kLightningIndicesPerPiece = 18;

LightningMesh BuildLightningMesh(const ILightning& bolt);
LightningBounds MeshBounds(const LightningMesh& mesh);
// The same rule applied to each piece (8 vertices) on its own: what a bolt changes, much less
// than its bounding rectangle when the bolt branches out.
std::vector<LightningBounds> PieceBounds(const LightningMesh& mesh);
// The part of the bounds inside a target of the given size.
LightningBounds ClipBounds(const LightningBounds& bounds, int32_t width, int32_t height);
