// lightning_view_sdl.h — draws the bolt into the frame surface with SDL's software renderer.
//
// Provides LightningView (ILightningView) over an SDL_Surface in system memory, at 8, 16, 24 or
// 32 bits per pixel:
//   - construction creates a software renderer on the surface and the 256 x 64 lightning texture
//     (white, alpha from the grey levels of the 8-bit bitmap "IDB_LIGHTNING_TEXTURE"), blended
//     additively;
//   - SetLightning builds the bolt's mesh once (lightning_mesh.h);
//   - Draw, when the bolt is visible, renders every triangle: target + colour x alpha / 255 per
//     channel, saturating, keeping what it draws over. On 32-bit targets with 8-bit channels the
//     triangles go through lightning_rasterizer.h, which gives SDL's result pixel for pixel at a
//     fraction of its cost: they are rasterised once per bolt into its coverage, which every
//     Draw adds, keeping exactly the covered pixels first. Elsewhere SDL draws them, after the
//     rectangle of each of the mesh's pieces, clipped to the surface, is copied away;
//   - RestoreBackground puts back what Draw kept, when Draw drew.
// Every failure of SDL raises DX5::Error with the generic failure code kRendererFailure.
// Not provided: palettes (an 8-bit target is blended on its indices, as SDL does).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "lightning/lightning_mesh.h"
#include "lightning/lightning_rasterizer.h"
#include "lightning/lightning_view.h"

// E_FAIL: SDL reports no result codes of its own.
inline constexpr int32_t kRendererFailure = static_cast<int32_t>(0x80004005u);

class LightningView final : public ILightningView {
 public:
  // `target` is the frame surface; the view holds a reference to it. The texture is the
  // program's bitmap resource "IDB_LIGHTNING_TEXTURE".
  explicit LightningView(SDL_Surface* target);
  // The same with the texture's BMP file given (256 x 64, 8 bits per pixel, grey palette).
  LightningView(SDL_Surface* target, std::span<const uint8_t> texture_bitmap);
  LightningView(const LightningView&) = delete;
  LightningView& operator=(const LightningView&) = delete;

  void SetLightning(ILightning* bolt) override;
  ILightning* GetLightning() const override { return bolt_; }
  void Draw() override;
  void RestoreBackground() override;

  // True when the last Draw drew the bolt; GetSavedBounds is then the rectangle around its
  // pieces inside the target, which holds all it changed (empty when the bolt lay wholly outside).
  bool WasDrawn() const { return drawn_; }
  const LightningBounds& GetSavedBounds() const { return saved_bounds_; }
  // The rectangles of the bolt's pieces (not clipped): together they hold every pixel Draw
  // changes, and they are what a frame needs to present after Draw and after the restore.
  const std::vector<LightningBounds>& GetPieceBounds() const { return piece_bounds_; }
  // Draws through SDL's renderer on every target (tests compare the two rasterisers).
  void UseSdlRasterizer();

 private:
  void ClipPieces();
  void CopyRows(bool restore);  // the pieces' rectangles, out of the target or back
  LightningRasterTarget RasterTarget() const;

  struct SdlRelease {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };

  std::unique_ptr<SDL_Surface, SdlRelease> target_;  // one reference of the frame surface
  std::unique_ptr<SDL_Renderer, SdlRelease> device_;
  std::unique_ptr<SDL_Texture, SdlRelease> texture_;
  bool drawn_ = false;
  ILightning* bolt_ = nullptr;
  std::vector<uint8_t> background_;  // the pieces' rectangles, where SDL draws
  std::vector<uint32_t> covered_background_;  // the covered pixels, where ours draws
  bool restore_covered_ = false;  // the last Draw kept the covered pixels
  LightningBounds saved_bounds_{0, 0, 0, 0};
  std::vector<LightningBounds> saved_pieces_;  // clipped, in the order of background_
  LightningMesh mesh_;
  std::vector<LightningBounds> piece_bounds_;
  // The mesh as the rasteriser takes it: SDL's where SDL draws, ours on 32-bit targets.
  std::vector<SDL_Vertex> geometry_;
  std::vector<LightningRasterVertex> raster_vertices_;
  LightningCoverage coverage_;  // the bolt's, recorded at its first Draw on our rasteriser
  std::vector<uint8_t> texture_alpha_;
  int32_t texture_width_ = 0;
  int32_t texture_height_ = 0;
  bool own_rasterizer_ = false;
};
