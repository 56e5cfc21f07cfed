// The icons: flat shapes with a gentle gradient, a darker outline and a highlight, drawn on a
// 32-unit grid so they read at 16 pixels and stay crisp at 32 and more.
#include <cmath>
#include <stdexcept>

#include "tools/artwork/artwork.h"

namespace Artwork {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A painter on the 32-unit grid of a canvas of any size.
class Icon {
 public:
  // scale_ is pixels per grid unit: 0.5 at 16 pixels, 2 at 64.
  explicit Icon(int size) : canvas_(size, size), scale_(size / 32.0) {}

  void Fill(const Coverage& inside, const Paint& paint) {
    // Coverage and paint both get grid coordinates, so every shape is written once on the 32-unit
    // grid and drawn at any size.
    canvas_.Fill([&](Point p) { return inside(Grid(p)); }, [&](Point p) { return paint(Grid(p)); });
  }
  void Fill(const Coverage& inside, Rgba colour) {
    Fill(inside, [colour](Point) { return colour; });
  }
  // A vertical gradient between two rows of the grid.
  static Paint Vertical(Rgba top, Rgba bottom, double y0, double y1) {
    // The mix factor is 0 at row y0 and 1 at y1, clamped beyond them.
    return [=](Point p) { return Mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0)); };
  }
  // Moves the canvas out, so the Icon is finished with after this call.
  Canvas Take() { return std::move(canvas_); }

 private:
  Point Grid(Point p) const { return {p.x / scale_, p.y / scale_}; }
  Canvas canvas_;
  double scale_;
};

// A drop with its point at the top: a disc below, sides that narrow smoothly to the tip.
bool InTeardrop(Point p, Point tip, Point centre, double radius) {
  if (p.y >= centre.y) return InCircle(p, centre, radius);
  if (p.y < tip.y) return false;
  // t runs from 0 at the tip to 1 at the centre row; a half-width of radius * t^1.6 curves the
  // sides inwards, e.g. halfway down t is 0.5 and the half-width about 0.33 of the radius.
  const double t = (p.y - tip.y) / (centre.y - tip.y);
  return std::abs(p.x - centre.x) <= radius * std::pow(t, 1.6);
}

bool InRing(Point p, Point centre, double radius, double halfWidth, double fromAngle, double toAngle) {
  const double d = std::hypot(p.x - centre.x, p.y - centre.y);
  // atan2 gives -π..π with y pointing down, so negative angles lie above the centre and an angle
  // range must not cross ±π.
  const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
  return std::abs(d - radius) <= halfWidth && angle >= fromAngle && angle <= toAngle;
}

bool NearOutline(Point p, const std::vector<Point>& corners, double halfWidth) {
  // j starts at the last corner, so the closing edge back to the first corner is tested too.
  for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++)
    if (NearSegment(p, corners[j], corners[i], halfWidth)) return true;
  return false;
}

const Rgba kWhite{255, 255, 255, 1};

void WaterDrop(Icon& icon, Point tip, Point centre, double radius) {
  const Rgba outline{16, 70, 140, 1};
  // The outline is a teardrop one unit wider with its tip 0.9 higher; the body painted over it
  // leaves only a rim.
  icon.Fill([=](Point p) { return InTeardrop(p, {tip.x, tip.y - 0.9}, centre, radius + 1); }, outline);
  icon.Fill([=](Point p) { return InTeardrop(p, tip, centre, radius); },
            [=](Point p) {
              // The gradient runs down and slightly to the right across the drop's full height,
              // from light to deep blue.
              const double t = std::clamp(((p.x - centre.x) * 0.5 + (p.y - tip.y)) / (centre.y + radius - tip.y), 0.0, 1.0);
              return Mix(Rgba{150, 214, 255, 1}, Rgba{30, 116, 214, 1}, t);
            });
  Rgba shine = kWhite;
  shine.a = 0.85;
  // An ellipse 0.22 by 0.5 of the radius, up and left of the centre, forms the highlight.
  icon.Fill([=](Point p) {
              const double dx = (p.x - (centre.x - radius * 0.45)) / (radius * 0.22);
              const double dy = (p.y - (centre.y - radius * 0.3)) / (radius * 0.5);
              return dx * dx + dy * dy <= 1;
            },
            shine);
}

Canvas Rain() {
  Icon icon(32);
  WaterDrop(icon, {8, 2.5}, {8, 10.5}, 4.2);
  WaterDrop(icon, {19, 5}, {19, 20.5}, 8.5);
  return icon.Take();
}

Canvas Lightning() {
  Icon icon(32);
  const std::vector<Point> bolt{{20, 1.5}, {7.5, 17.5}, {14.5, 17.5}, {10, 30.5}, {25, 12.5}, {17.5, 12.5}, {23.5, 1.5}};
  // The first pass covers the bolt plus a band 1.1 wide around its edges; the gradient then covers
  // the inside, so only the band stays dark.
  icon.Fill([&](Point p) { return InPolygon(p, bolt) || NearOutline(p, bolt, 1.1); }, Rgba{170, 92, 8, 1});
  icon.Fill([&](Point p) { return InPolygon(p, bolt); },
            Icon::Vertical(Rgba{255, 246, 150, 1}, Rgba{255, 176, 24, 1}, 2, 30));
  return icon.Take();
}

Canvas Display() {
  Icon icon(32);
  const Rgba frame{52, 58, 70, 1};
  // Stand, foot, frame and screen are filled in that order, each drawn over the ones before.
  icon.Fill([](Point p) { return InPolygon(p, {{13, 23}, {19, 23}, {20.5, 28}, {11.5, 28}}); }, Rgba{90, 98, 112, 1});
  icon.Fill([](Point p) { return InRoundedRect(p, 7, 27, 25, 29.5, 1.2); }, frame);
  icon.Fill([](Point p) { return InRoundedRect(p, 1.5, 4, 30.5, 24, 2.2); }, frame);
  icon.Fill([](Point p) { return InRoundedRect(p, 3.5, 6, 28.5, 21.5, 0.8); },
            Icon::Vertical(Rgba{40, 96, 190, 1}, Rgba{120, 190, 250, 1}, 6, 21.5));
  // Two beads on the screen.
  struct Bead {
    double x, y, r;
  };
  for (const Bead& b : {Bead{11.0, 11.0, 2.4}, Bead{20.5, 15.5, 1.8}}) {
    icon.Fill([=](Point p) { return InCircle(p, {b.x, b.y}, b.r); }, Rgba{26, 70, 150, 1});
    // The highlight is 0.45 of the bead's radius, offset up and to the left.
    icon.Fill([=](Point p) { return InCircle(p, {b.x - b.r * 0.35, b.y - b.r * 0.35}, b.r * 0.45); }, kWhite);
  }
  return icon.Take();
}

Canvas Sound() {
  Icon icon(32);
  const std::vector<Point> speaker{{2.5, 11.5}, {8.5, 11.5}, {16, 4.5}, {16, 27.5}, {8.5, 20.5}, {2.5, 20.5}};
  icon.Fill([&](Point p) { return InPolygon(p, speaker) || NearOutline(p, speaker, 1); }, Rgba{36, 42, 54, 1});
  icon.Fill([&](Point p) { return InPolygon(p, speaker); },
            Icon::Vertical(Rgba{150, 160, 176, 1}, Rgba{86, 96, 114, 1}, 5, 27));
  const Rgba wave{30, 116, 214, 1};
  for (const double radius : {5.5, 10.5})
    icon.Fill([=](Point p) { return InRing(p, {17, 16}, radius, 1.35, -kPi / 3.6, kPi / 3.6); }, wave);
  return icon.Take();
}

Canvas Background() {
  Icon icon(32);
  icon.Fill([](Point p) { return InRoundedRect(p, 1.5, 4.5, 30.5, 27.5, 2); }, Rgba{70, 76, 88, 1});
  icon.Fill([](Point p) { return InRoundedRect(p, 3, 6, 29, 26, 1); }, kWhite);
  icon.Fill([](Point p) { return p.x >= 5 && p.x <= 27 && p.y >= 8 && p.y <= 24; },
            Icon::Vertical(Rgba{70, 140, 230, 1}, Rgba{180, 220, 255, 1}, 8, 20));
  icon.Fill([](Point p) { return InCircle(p, {21.5, 12.5}, 2.6); }, Rgba{255, 206, 60, 1});
  // The hills are clipped to the sky rectangle, so the polygon cannot spill onto the white mat.
  icon.Fill([](Point p) { return p.x >= 5 && p.x <= 27 && p.y <= 24 &&
                                 InPolygon(p, {{5, 24}, {5, 19}, {11.5, 12.5}, {18, 19}, {21, 16.5}, {27, 21.5}, {27, 24}}); },
            Icon::Vertical(Rgba{80, 170, 90, 1}, Rgba{30, 110, 60, 1}, 13, 24));
  return icon.Take();
}

}  // namespace

// Accepts the ids in kTabIconIds; any other id throws invalid_argument.
Canvas TabIcon(int id) {
  switch (id) {
    case 120: return Rain();
    case 132: return Lightning();
    case 122: return Display();
    case 146: return Sound();
    case 124: return Background();
  }
  throw std::invalid_argument("no tab icon with that id");
}

Canvas ProgramIcon(int size) {
  // A pane of night glass with rain on it.
  Icon icon(size);
  icon.Fill([](Point p) { return InRoundedRect(p, 1, 1, 31, 31, 6); }, Rgba{14, 34, 70, 1});
  icon.Fill([](Point p) { return InRoundedRect(p, 2, 2, 30, 30, 5); },
            Icon::Vertical(Rgba{34, 76, 140, 1}, Rgba{12, 28, 60, 1}, 2, 30));
  // A track left by a running drop, and the drops.
  Rgba track{120, 180, 240, 0.35};
  // A translucent streak, alpha 0.35, from row 2.5 to 16 that wobbles 0.3 with a sine of y, above
  // the second drop.
  icon.Fill([](Point p) { return p.y > 2.5 && p.y < 16 && std::abs(p.x - (21.5 + 0.3 * std::sin(p.y * 0.5))) < 1.2; }, track);
  WaterDrop(icon, {12, 5.5}, {12, 17}, 6.5);
  WaterDrop(icon, {21.5, 14}, {21.5, 21.5}, 4);
  WaterDrop(icon, {9, 22}, {9, 26}, 2.3);
  WaterDrop(icon, {25, 4.5}, {25, 7.5}, 1.8);
  return icon.Take();
}

}  // namespace Artwork
