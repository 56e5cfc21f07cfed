// default_background — writes the picture the saver rains on when no desktop can be captured.
//
//   default_background <out.bmp>
//
// A dusk city: a sky graded from deep blue to amber, a low sun, two rows of building
// silhouettes with lit windows and their reflection in a wet street. Details of every size
// give the refraction something to bend. Deterministic: the same file on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kHorizon = 400;

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t g_seed = 20261213;
int Next(int n) {
  g_seed = g_seed * 1664525u + 1013904223u;
  return int((g_seed >> 8) % uint32_t(n));
}

void Put16(std::FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); }
void Put32(std::FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: default_background <out.bmp>\n");
    return 2;
  }
  std::vector<Rgb> image(size_t(kWidth) * kHeight);
  auto at = [&](int x, int y) -> Rgb& { return image[size_t(y) * kWidth + x]; };

  const Rgb zenith{18, 24, 70}, middle{120, 70, 120}, glow{250, 160, 70};
  for (int y = 0; y < kHorizon; ++y) {
    const double t = double(y) / kHorizon;
    const Rgb sky = t < 0.6 ? Mix(zenith, middle, t / 0.6) : Mix(middle, glow, (t - 0.6) / 0.4);
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - 610.0, dy = y - 330.0;
      const double sun = std::exp(-(dx * dx + dy * dy) / (2 * 45.0 * 45.0));
      at(x, y) = Mix(sky, Rgb{255, 235, 180}, std::min(1.0, sun * 1.3));
    }
  }
  // Buildings: far row lighter, near row darker, windows lit at random.
  for (int row = 0; row < 2; ++row) {
    const Rgb wall = row == 0 ? Rgb{70, 50, 90} : Rgb{25, 20, 40};
    for (int x = -20; x < kWidth;) {
      const int width = 30 + Next(row == 0 ? 50 : 70);
      const int top = kHorizon - (row == 0 ? 60 + Next(120) : 30 + Next(170));
      for (int y = std::max(top, 0); y < kHorizon; ++y)
        for (int i = std::max(x, 0); i < std::min(x + width, kWidth); ++i) {
          const bool window = (i - x) % 9 > 3 && (y - top) % 12 > 5 && (i - x) > 3 &&
                              (x + width - i) > 3 && Next(100) < 100;
          at(i, y) = wall;
          if (window && ((i - x) / 9 * 31 + (y - top) / 12 * 17 + x) % 5 < 2)
            at(i, y) = row == 0 ? Rgb{250, 215, 120} : Rgb{255, 190, 90};
        }
      x += width + Next(8);
    }
  }
  // Wet street: the skyline mirrored, darker and blurred towards the viewer.
  for (int y = kHorizon; y < kHeight; ++y) {
    const int mirror = 2 * kHorizon - y - 1;
    const double fade = 0.35 + 0.25 * (double(y - kHorizon) / (kHeight - kHorizon));
    for (int x = 0; x < kWidth; ++x) {
      Rgb sum{0, 0, 0};
      for (int k = -2; k <= 2; ++k) {
        const Rgb& c = at(std::clamp(x + k * (1 + (y - kHorizon) / 40), 0, kWidth - 1), mirror);
        sum = {sum.r + c.r / 5, sum.g + c.g / 5, sum.b + c.b / 5};
      }
      at(x, y) = Mix(Rgb{10, 10, 20}, sum, fade);
    }
  }

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const int rowBytes = (kWidth * 3 + 3) & ~3;
  const uint32_t imageBytes = uint32_t(rowBytes) * kHeight;
  std::fputc('B', out);
  std::fputc('M', out);
  Put32(out, 54 + imageBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, kHeight);  // bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageBytes);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  std::vector<uint8_t> row(rowBytes, 0);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = at(x, y);
      row[x * 3] = uint8_t(std::clamp(c.b, 0.0, 255.0));
      row[x * 3 + 1] = uint8_t(std::clamp(c.g, 0.0, 255.0));
      row[x * 3 + 2] = uint8_t(std::clamp(c.r, 0.0, 255.0));
    }
    std::fwrite(row.data(), 1, row.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
