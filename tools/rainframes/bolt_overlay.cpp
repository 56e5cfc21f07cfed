/*
 * Loads pictures and drop parameter files, writes PNGs, and builds a rain scene that runs without
 * a display. RainScene owns two pictures, the frame and the background, and wraps each in a
 * MemoryBuffer that the drawer locks. An Options adapter turns RainSceneOptions into the drop
 * system's option queries. The constructor checks the size, seeds, starts the tracer and then
 * applies the options. After that, Step moves the simulated clock and updates the drops, Draw
 * renders the frame from the background, and RunUntil repeats both.
 */
#include "tools/rainframes/bolt_overlay.h"

#include <SDL.h>

#include <memory>
#include <stdexcept>

#include "lightning/lightning_generator.h"
#include "lightning/lightning_view_sdl.h"
#include "platform/random.h"
#include "tools/lightningtexture/lightning_texture.h"

void DrawBolt(Picture& frame, const BoltOptions& options) {
  // The process-wide state is saved first, so only the generator's draws come from the bolt seed.
  const uint32_t rainState = Random::State();
  Random::Seed(options.seed);
  // The column is drawn either way, so that a seed grows the same shape wherever it starts.
  const int drawnX = Random::Next() % frame.width;
  // A negative startX takes the drawn column: with a 1280-wide frame, drawnX lies in 0..1279.
  const auto startX = static_cast<float>(options.startX >= 0 ? options.startX : drawnX);
  std::unique_ptr<Lightning> bolt = LightningGenerator(LightningGeneratorParameters{}
                                                           .SetDefaults()
                                                           .SetStart(startX, 0)
                                                           .SetYLimit(static_cast<float>(frame.height))
                                                           .SetColor(options.color))
                                        .Generate();
  // Restored only after Generate, because generation is what consumes the draws; the rain then
  // continues its sequence as if no bolt had been grown.
  Random::Seed(rainState);
  bolt->SetVisible(true);

  // The picture's 0x00RRGGBB pixels are SDL's XRGB8888.
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(frame.pixels.data(), frame.width, frame.height, 32, frame.width * 4,
                                         SDL_PIXELFORMAT_XRGB8888),
      &SDL_FreeSurface);
  // The surface wraps frame.pixels in place, so drawing into it writes the picture itself. Freeing
  // the surface leaves those pixels alone.
  if (!surface) throw std::runtime_error(std::string("cannot draw the bolt: ") + SDL_GetError());
  LightningView view(surface.get(),
                     EncodeRle8Bitmap(LightningTextureAlpha(), kLightningTextureWidth, kLightningTextureHeight));
  view.SetLightning(bolt.get());
  view.Draw();
}
