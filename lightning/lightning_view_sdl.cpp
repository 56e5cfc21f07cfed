#include "lightning/lightning_view_sdl.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/errors.h"
#include "foundation/resources.h"

namespace {

constexpr float kAxisAlignmentBreak = 1.0f / 1024;

void Check(bool ok) {
  if (!ok) throw DX5::Error(kRendererFailure);
}

// Holds the surface's lock, when it needs one, for one scope.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface) : surface_(surface) {
    if (SDL_MUSTLOCK(surface_)) Check(SDL_LockSurface(surface_) == 0);
  }
  ~SurfaceLock() {
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface* surface_;
};

// The bitmap's pixel values (its grey levels), row 0 at the top.
std::vector<uint8_t> AlphaFromBitmap(std::span<const uint8_t> bitmap, int& width, int& height) {
  SDL_RWops* stream = SDL_RWFromConstMem(bitmap.data(), static_cast<int>(bitmap.size()));
  Check(stream != nullptr);
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(
      SDL_LoadBMP_RW(stream, 1), &SDL_FreeSurface);
  Check(picture != nullptr && picture->format->BitsPerPixel == 8);
  width = picture->w;
  height = picture->h;
  std::vector<uint8_t> alpha(static_cast<size_t>(width) * height);
  SurfaceLock lock(picture.get());
  for (int y = 0; y < height; ++y)
    std::memcpy(&alpha[static_cast<size_t>(y) * width],
                static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch, width);
  return alpha;
}

std::span<const uint8_t> TextureResource() {
  constexpr std::string_view kName = "IDB_LIGHTNING_TEXTURE";
  const Resources::Entry* bitmap = Resources::FindBitmap(kName);
  if (bitmap == nullptr) throw Resources::ResourceNotFoundError(kName);
  return {bitmap->bytes, bitmap->size};
}

}  // namespace

LightningView::LightningView(SDL_Surface* target) : LightningView(target, TextureResource()) {}

LightningView::LightningView(SDL_Surface* target, std::span<const uint8_t> texture_bitmap) {
  Check(target != nullptr);
  ++target->refcount;
  target_.reset(target);
  device_.reset(SDL_CreateSoftwareRenderer(target));
  Check(device_ != nullptr);
  texture_alpha_ = AlphaFromBitmap(texture_bitmap, texture_width_, texture_height_);
  // White texels carrying the bitmap's values as alpha.
  std::vector<uint32_t> texels(texture_alpha_.size());
  for (size_t i = 0; i < texels.size(); ++i)
    texels[i] = uint32_t{texture_alpha_[i]} << 24 | 0x00FFFFFFu;
  texture_.reset(SDL_CreateTexture(device_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STATIC, texture_width_, texture_height_));
  Check(texture_ != nullptr);
  Check(SDL_UpdateTexture(texture_.get(), nullptr, texels.data(), texture_width_ * 4) == 0);
  Check(SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_ADD) == 0);
  const SDL_PixelFormat& format = *target->format;
  own_rasterizer_ = IsLightningRasterFormat(format.BytesPerPixel, format.Rmask, format.Gmask,
                                            format.Bmask);
}

void LightningView::UseSdlRasterizer() { own_rasterizer_ = false; }

void LightningView::SetLightning(ILightning* bolt) {
  bolt_ = bolt;
  mesh_ = bolt_ != nullptr ? BuildLightningMesh(*bolt_) : LightningMesh{};
  piece_bounds_ = PieceBounds(mesh_);
  coverage_ = {};
  geometry_.clear();
  geometry_.reserve(mesh_.vertices.size());
  raster_vertices_.clear();
  raster_vertices_.reserve(mesh_.vertices.size());
  for (size_t i = 0; i < mesh_.vertices.size(); ++i) {
    const LightningVertex& vertex = mesh_.vertices[i];
    const SDL_Color color{static_cast<uint8_t>(vertex.diffuse >> 16),
                          static_cast<uint8_t>(vertex.diffuse >> 8),
                          static_cast<uint8_t>(vertex.diffuse), 0xFF};
    // SDL's software renderer draws two triangles that form an exactly axis-aligned rectangle
    // as a plain stretched copy, which keeps only two corners' texture coordinates: a vertical
    // piece, whose texture runs across the screen's x, would come out wrong. Moving P0 and P1
    // of every piece by a 1/1024 pixel diagonally keeps every piece off that path; the
    // rasteriser snaps vertices to whole pixels, so the picture does not change.
    const float nudge = i % kLightningVerticesPerPiece < 2 ? kAxisAlignmentBreak : 0.0f;
    geometry_.push_back(
        {{vertex.sx + nudge, vertex.sy + nudge}, color, {vertex.tu, vertex.tv}});
    raster_vertices_.push_back({vertex.sx + nudge, vertex.sy + nudge, vertex.tu, vertex.tv});
  }
}

void LightningView::Draw() {
  if (bolt_ == nullptr) return;
  drawn_ = false;
  if (!bolt_->IsVisible()) return;
  ClipPieces();
  restore_covered_ = own_rasterizer_;
  if (own_rasterizer_) {
    // Only the pixels the triangles cover are kept: about half of the pieces' rectangles.
    SurfaceLock lock(target_.get());
    const LightningRasterTarget pixels = RasterTarget();
    if (!coverage_.Fits(pixels)) {
      coverage_ = LightningCoverage(pixels.width, pixels.height,
                                    {texture_alpha_.data(), texture_width_, texture_height_},
                                    raster_vertices_, mesh_.indices);
    }
    coverage_.AddTo(pixels, bolt_->GetColor(), &covered_background_);
  } else {
    CopyRows(false);
    if (!mesh_.indices.empty()) {
      constexpr int kStride = sizeof(SDL_Vertex);
      Check(SDL_RenderGeometryRaw(device_.get(), texture_.get(), &geometry_[0].position.x, kStride,
                                  &geometry_[0].color, kStride, &geometry_[0].tex_coord.x, kStride,
                                  static_cast<int>(geometry_.size()), mesh_.indices.data(),
                                  static_cast<int>(mesh_.indices.size()), 2) == 0);
      Check(SDL_RenderFlush(device_.get()) == 0);
    }
  }
  drawn_ = true;
}

void LightningView::RestoreBackground() {
  if (!drawn_) return;
  if (restore_covered_) {
    SurfaceLock lock(target_.get());
    coverage_.RestoreFrom(RasterTarget(), covered_background_);
  } else {
    CopyRows(true);
  }
}

LightningRasterTarget LightningView::RasterTarget() const {
  const SDL_Surface& target = *target_;
  const SDL_PixelFormat& format = *target.format;
  return {static_cast<uint8_t*>(target.pixels), target.pitch, target.w, target.h,
          format.Rshift, format.Gshift, format.Bshift, format.Amask != 0};
}

void LightningView::ClipPieces() {
  saved_pieces_.clear();
  saved_bounds_ = {0, 0, 0, 0};
  for (const LightningBounds& piece : piece_bounds_) {
    const LightningBounds clipped = ClipBounds(piece, target_->w, target_->h);
    if (clipped.IsEmpty()) continue;
    saved_bounds_ = saved_pieces_.empty()
                        ? clipped
                        : LightningBounds{std::min(saved_bounds_.left, clipped.left),
                                          std::min(saved_bounds_.top, clipped.top),
                                          std::max(saved_bounds_.right, clipped.right),
                                          std::max(saved_bounds_.bottom, clipped.bottom)};
    saved_pieces_.push_back(clipped);
  }
}

void LightningView::CopyRows(bool restore) {
  // Each piece's rectangle on its own rather than the bolt's bounding rectangle, which a
  // branching bolt mostly leaves untouched. Where pieces overlap, both copies are taken before
  // anything is drawn, so they hold the same bytes and may be put back in any order.
  if (saved_pieces_.empty()) return;
  const int bytes_per_pixel = target_->format->BytesPerPixel;
  if (!restore) {
    size_t pixels = 0;
    for (const LightningBounds& piece : saved_pieces_)
      pixels += static_cast<size_t>(piece.right - piece.left) * (piece.bottom - piece.top);
    background_.resize(pixels * bytes_per_pixel);
  }
  SurfaceLock lock(target_.get());
  uint8_t* saved = background_.data();
  for (const LightningBounds& piece : saved_pieces_) {
    const size_t row_bytes = static_cast<size_t>(piece.right - piece.left) * bytes_per_pixel;
    for (int32_t y = piece.top; y < piece.bottom; ++y, saved += row_bytes) {
      uint8_t* pixels = static_cast<uint8_t*>(target_->pixels) + y * target_->pitch +
                        piece.left * bytes_per_pixel;
      if (restore)
        std::memcpy(pixels, saved, row_bytes);
      else
        std::memcpy(saved, pixels, row_bytes);
    }
  }
}
