// The installer's side picture: a tall window pane at night, the lights of a street far below
// out of focus, fog on the glass, water running down it in clear tracks and beads that catch
// the light from the upper left.
#include <cmath>
#include <cstdint>

#include "tools/artwork/artwork.h"

namespace Artwork {
namespace {

// A linear congruential generator that gives the same sequence from the same seed, so the picture
// is identical on every run. Night draws first, then the tracks, then the drops, so adding or
// reordering a call changes everything drawn after it.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  // The state wraps modulo 2^32; its top 24 bits divided by 2^24 give a fraction in [0, 1), so hi
  // itself is never returned.
  double Between(double lo, double hi) {
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * ((state_ >> 8) / 16777216.0);
  }

 private:
  uint32_t state_;
};

constexpr int kWidth = kWizardWidth, kHeight = kWizardHeight;

Canvas Night(Random& random) {
  Canvas night(kWidth, kHeight);
  const Rgba zenith{6, 12, 32, 1}, glow{40, 70, 108, 1}, street{12, 16, 28, 1};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // t runs from 0 at the top row to 1 at the bottom: zenith to glow over the upper 70%, then
      // glow to street over the rest, so t = 0.35 lies halfway between zenith and glow.
      const double t = y / (kHeight - 1.0);
      night.At(x, y) = t < 0.7 ? Mix(zenith, glow, t / 0.7) : Mix(glow, street, (t - 0.7) / 0.3);
    }
  const Rgba lights[] = {{255, 176, 84, 1}, {255, 214, 150, 1}, {120, 196, 255, 1}, {255, 110, 80, 1}};
  for (int i = 0; i < 40; ++i) {
    const double cx = random.Between(-6, kWidth + 6), cy = random.Between(150, 250);
    const double radius = random.Between(3, 10), strength = random.Between(0.2, 0.55);
    // Colours cycle by index rather than by chance, so each light takes exactly four draws from
    // the generator.
    Rgba colour = lights[i % 4];
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
        if (d >= 1.3) continue;
        // Inside the disc the strength rises from 0.8 at the centre to 1.0 at the rim, then falls
        // linearly to 0 at d = 1.3; at d = 1.15, for example, it is half of strength.
        colour.a = strength * (d < 1 ? 0.8 + 0.2 * d * d : 1 - (d - 1) / 0.3);
        night.At(x, y) = Over(colour, night.At(x, y));
      }
  }
  return night;
}

}  // namespace

Canvas WizardPicture() {
  Random random(0x0102u);
  const Canvas night = Night(random);
  const Rgba fog{140, 158, 184, 1};

  struct Track { double x, top, bottom, width, phase; };
  std::vector<Track> tracks;
  for (int i = 0; i < 6; ++i) {
    const double top = random.Between(-20, 120);
    tracks.push_back({10 + i * 20 + random.Between(-5, 5), top, top + random.Between(50, 140),
                      random.Between(1.4, 2.4), random.Between(0, 6.28)});
  }
  // The track sways at most 0.8 px to either side of its x.
  auto trackX = [](const Track& t, double y) { return t.x + 0.8 * std::sin(y * 0.15 + t.phase); };

  Canvas canvas(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double clear = 0;
      for (const Track& t : tracks) {
        if (y + 0.5 < t.top || y + 0.5 > t.bottom) continue;
        const double d = std::abs(x + 0.5 - trackX(t, y + 0.5)) - t.width;
        // d is the distance past the track's half-width: 0 or less clears fully, 0.5 clears half,
        // and 1 or more leaves the fog.
        clear = std::max(clear, std::clamp(1 - d, 0.0, 1.0));
      }
      // Fog takes 30% everywhere, and a fully cleared track brings back 65% of the bare night.
      canvas.At(x, y) = Mix(Mix(night.At(x, y), fog, 0.3), night.At(x, y), clear * 0.65);
    }

  // Beads: a wide-angle lens each, showing the lights upside down, lit from the upper left.
  struct Drop { double x, y, radius; };
  std::vector<Drop> drops;
  // Each track ends in a drop just below its foot, wider than the track itself.
  for (const Track& t : tracks) drops.push_back({trackX(t, t.bottom), t.bottom + 1.5, t.width + random.Between(1.8, 3.4)});
  // The first 24 beads are the large ones; the rest are small.
  for (int i = 0; i < 170; ++i) {
    drops.push_back({random.Between(0, kWidth), random.Between(0, kHeight),
                     i < 24 ? random.Between(2.4, 4.8) : random.Between(0.7, 2.0)});
  }
  for (const Drop& drop : drops) {
    canvas.Fill([&](Point p) { return InCircle(p, {drop.x, drop.y}, drop.radius); }, [&](Point p) {
      const double nx = (p.x - drop.x) / drop.radius, ny = (p.y - drop.y) / drop.radius;
      const double z = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
      // The sample is mirrored through the bead's centre and taken around row 200, inside the band
      // of lights, so its top edge (ny = -1) shows row 240 and the lights appear upside down.
      Rgba seen = night.Sample(drop.x - nx * 12, 200 - ny * 40);
      const double light = 0.85 + 0.35 * z - 0.15 * ny;
      seen = {seen.r * light, seen.g * light, seen.b * light, 1};
      // The rim darkens only beyond 72% of the radius, reaching 0.4 at the edge.
      const double rim = std::pow(std::max(0.0, std::hypot(nx, ny) - 0.72) / 0.28, 2) * 0.4;
      seen = Mix(seen, Rgba{4, 8, 16, 1}, std::min(1.0, rim));
      // A tight highlight centred up and to the left of the middle.
      const double shine = std::exp(-((nx + 0.38) * (nx + 0.38) + (ny + 0.42) * (ny + 0.42)) / 0.035);
      return Mix(seen, Rgba{240, 248, 255, 1}, std::min(1.0, shine));
    });
  }
  return canvas;
}

}  // namespace Artwork
