// The title picture: a night street, out of focus behind a fogged window. Drops have run down
// the glass and cleared tracks through the fog; beads of every size sit on it and each shows
// the street upside down, as a real drop does. The name sits across the middle.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "tools/artwork/artwork.h"

namespace Artwork {
namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  double Uniform() {  // 0 <= value < 1
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0;
  }
  double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint32_t state_;
};

// The street behind the glass: a dusk sky over a glow of lights, all out of focus.
Canvas Street(Random& random) {
  Canvas street(kTitleWidth, kTitleHeight);
  const Rgba zenith{10, 20, 44, 1}, horizon{34, 62, 92, 1}, ground{14, 20, 32, 1};
  for (int y = 0; y < kTitleHeight; ++y)
    for (int x = 0; x < kTitleWidth; ++x) {
      const double t = y / (kTitleHeight - 1.0);
      street.At(x, y) = t < 0.62 ? Mix(zenith, horizon, t / 0.62) : Mix(horizon, ground, (t - 0.62) / 0.38);
    }
  // Lights, blurred to discs: street lamps, windows, car lights.
  const Rgba colours[] = {{255, 176, 84, 1}, {255, 214, 150, 1}, {120, 196, 255, 1},
                          {255, 96, 78, 1},  {255, 150, 60, 1}};
  for (int i = 0; i < 46; ++i) {
    const double cx = random.Between(-6, kTitleWidth + 6);
    const double cy = random.Between(58, 112) + (i % 3 == 0 ? random.Between(-30, 0) : 0);
    const double radius = random.Between(3, 11);
    const double strength = random.Between(0.22, 0.6);
    const Rgba colour = colours[static_cast<int>(random.Uniform() * 5)];
    for (int y = 0; y < kTitleHeight; ++y)
      for (int x = 0; x < kTitleWidth; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
        if (d >= 1.3) continue;
        // A bokeh disc: flat inside, a slightly brighter rim, a soft edge.
        const double inside = d < 1 ? 0.8 + 0.2 * d * d : std::max(0.0, 1 - (d - 1) / 0.3);
        Rgba light = colour;
        light.a = strength * inside;
        street.At(x, y) = Over(light, street.At(x, y));
      }
  }
  return street;
}

// Where water has run down the glass: a wavering line from a start to the drop at its end.
struct Track {
  double x, top, bottom, width, phase;
  double XAt(double y) const { return x + 0.7 * std::sin(y * 0.17 + phase) + 0.3 * std::sin(y * 0.53 + 2 * phase); }
};

struct Drop {
  double x, y, radius;
};

// A bead is a wide-angle lens: it shows the street upside down, its lights in the upper half,
// lit from the upper left and darker at the rim.
Rgba DropPixel(const Canvas& street, const Drop& drop, Point p) {
  const double nx = (p.x - drop.x) / drop.radius, ny = (p.y - drop.y) / drop.radius;
  const double z = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  Rgba seen = street.Sample(drop.x - nx * 14, 0.35 * drop.y + 62 - ny * 26);
  const double light = 0.85 + 0.35 * z - 0.15 * ny;
  seen = {seen.r * light, seen.g * light, seen.b * light, 1};
  const double rim = std::pow(std::max(0.0, std::hypot(nx, ny) - 0.72) / 0.28, 2) * (0.25 + 0.35 * std::max(0.0, ny));
  seen = Mix(seen, Rgba{4, 8, 16, 1}, std::min(1.0, rim));
  const double shine = std::exp(-((nx + 0.38) * (nx + 0.38) + (ny + 0.42) * (ny + 0.42)) / 0.035);
  const double glint = 0.45 * std::exp(-((nx - 0.25) * (nx - 0.25) + (ny - 0.62) * (ny - 0.62)) / 0.03);
  return Mix(seen, Rgba{240, 248, 255, 1}, std::min(1.0, shine + glint));
}

struct Font {
  stbtt_fontinfo info;
  explicit Font(const std::vector<uint8_t>& bytes) {
    if (!stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
      throw std::runtime_error("not a TrueType font");
  }
  double Width(const std::string& text, double size, double tracking) {
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
    double width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      int advance, bearing;
      stbtt_GetCodepointHMetrics(&info, text[i], &advance, &bearing);
      width += advance * scale + (i + 1 < text.size() ? tracking : 0);
      if (i + 1 < text.size()) width += scale * stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]);
    }
    return width;
  }
  // Alpha coverage of the text with its baseline at `baseline`, starting at `left`.
  std::vector<double> Mask(const std::string& text, double size, double tracking, double left, double baseline) {
    std::vector<double> mask(kTitleWidth * kTitleHeight, 0.0);
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
    double pen = left;
    for (size_t i = 0; i < text.size(); ++i) {
      const int x = static_cast<int>(std::floor(pen));
      const float shift = static_cast<float>(pen - x);
      int w, h, xoff, yoff;
      unsigned char* glyph = stbtt_GetCodepointBitmapSubpixel(&info, scale, scale, shift, 0, text[i], &w, &h, &xoff, &yoff);
      const int top = static_cast<int>(std::lround(baseline)) + yoff;
      for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx) {
          const int px = x + xoff + gx, py = top + gy;
          if (px < 0 || py < 0 || px >= kTitleWidth || py >= kTitleHeight) continue;
          double& m = mask[py * kTitleWidth + px];
          m = std::min(1.0, m + glyph[gy * w + gx] / 255.0);
        }
      stbtt_FreeBitmap(glyph, nullptr);
      int advance, bearing;
      stbtt_GetCodepointHMetrics(&info, text[i], &advance, &bearing);
      pen += advance * scale + tracking;
      if (i + 1 < text.size()) pen += scale * stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]);
    }
    return mask;
  }
};

std::vector<double> Blur(const std::vector<double>& mask, int radius) {
  std::vector<double> across(mask.size()), out(mask.size());
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<double>& in = pass == 0 ? mask : across;
    std::vector<double>& to = pass == 0 ? across : out;
    for (int y = 0; y < kTitleHeight; ++y)
      for (int x = 0; x < kTitleWidth; ++x) {
        double sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int sx = pass == 0 ? std::clamp(x + k, 0, kTitleWidth - 1) : x;
          const int sy = pass == 1 ? std::clamp(y + k, 0, kTitleHeight - 1) : y;
          sum += in[sy * kTitleWidth + sx];
        }
        to[y * kTitleWidth + x] = sum / (2 * radius + 1);
      }
  }
  return out;
}

void PaintText(Canvas& canvas, const std::vector<double>& mask, Rgba top, Rgba bottom, double y0, double y1) {
  for (int y = 0; y < kTitleHeight; ++y)
    for (int x = 0; x < kTitleWidth; ++x) {
      Rgba colour = Mix(top, bottom, std::clamp((y + 0.5 - y0) / (y1 - y0), 0.0, 1.0));
      colour.a = mask[y * kTitleWidth + x];
      canvas.At(x, y) = Over(colour, canvas.At(x, y));
    }
}

}  // namespace

Canvas TitlePicture(const std::vector<uint8_t>& fontFile) {
  Random random(0x5EEDu);
  const Canvas street = Street(random);
  const Rgba fog{150, 168, 190, 1};

  std::vector<Track> tracks;
  for (int i = 0; i < 9; ++i) {
    const double x = 8 + i * 23 + random.Between(-6, 6);
    const double top = random.Between(-10, 40);
    tracks.push_back({x, top, top + random.Between(30, 85), random.Between(1.4, 2.4), random.Between(0, 6.28)});
  }

  // The fogged glass: the street seen through mist, except inside the tracks.
  Canvas canvas(kTitleWidth, kTitleHeight);
  for (int y = 0; y < kTitleHeight; ++y)
    for (int x = 0; x < kTitleWidth; ++x) {
      double clear = 0;
      for (const Track& t : tracks) {
        if (y + 0.5 < t.top || y + 0.5 > t.bottom) continue;
        const double d = std::abs(x + 0.5 - t.XAt(y + 0.5)) - t.width;
        clear = std::max(clear, std::clamp(1 - d, 0.0, 1.0) * std::min(1.0, (y + 0.5 - t.top) / 12));
      }
      canvas.At(x, y) = Mix(Mix(street.At(x, y), fog, 0.30), street.At(x, y), clear * 0.6);
    }

  // Drops: one at the foot of every track, then beads scattered over the glass, kept off the
  // name's band except for a few small ones.
  std::vector<Drop> drops;
  for (const Track& t : tracks) drops.push_back({t.XAt(t.bottom), t.bottom + 1.5, t.width + random.Between(1.8, 3.2)});
  for (int i = 0; i < 150; ++i) {
    const double radius = i < 20 ? random.Between(2.6, 4.6) : random.Between(0.7, 2.0);
    const Drop drop{random.Between(0, kTitleWidth), random.Between(0, kTitleHeight), radius};
    if (drop.y > 30 && drop.y < 86 && drop.x > 14 && drop.x < 186 && radius > 1.3) continue;
    drops.push_back(drop);
  }
  for (const Drop& drop : drops)
    canvas.Fill([&](Point p) { return InCircle(p, {drop.x, drop.y}, drop.radius); },
                [&](Point p) { return DropPixel(street, drop, p); });

  // The name, with a soft shadow that lifts it off the glass.
  Font font(fontFile);
  const std::string name = "Pluvo", subtitle = "SCREEN SAVER";
  const double nameSize = 44, subtitleSize = 12.5, subtitleTracking = 2.2;
  const double nameLeft = (kTitleWidth - font.Width(name, nameSize, 0)) / 2;
  const double subtitleLeft = (kTitleWidth - font.Width(subtitle, subtitleSize, subtitleTracking)) / 2;
  const std::vector<double> nameMask = font.Mask(name, nameSize, 0, nameLeft, 65);
  const std::vector<double> subtitleMask = font.Mask(subtitle, subtitleSize, subtitleTracking, subtitleLeft, 83);
  std::vector<double> both(nameMask.size());
  for (size_t i = 0; i < both.size(); ++i) both[i] = std::min(1.0, nameMask[i] + subtitleMask[i]);
  std::vector<double> shadow = Blur(Blur(both, 2), 2);
  for (double& s : shadow) s = std::min(1.0, s * 1.6) * 0.75;
  PaintText(canvas, shadow, Rgba{2, 6, 14, 1}, Rgba{2, 6, 14, 1}, 0, 1);
  PaintText(canvas, nameMask, Rgba{255, 255, 255, 1}, Rgba{176, 214, 248, 1}, 34, 66);
  PaintText(canvas, subtitleMask, Rgba{196, 226, 255, 1}, Rgba{196, 226, 255, 1}, 0, 1);
  return canvas;
}

}  // namespace Artwork
