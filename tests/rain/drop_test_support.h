// drop_test_support.h — the pieces the drop and drop system tests share.
//
//   QuietParameters     a parameter table in which nothing happens by chance: drops never start,
//                       drift or change pace on their own unless a test turns it on
//   UseParameters       supplies and sets up a table (growth cap 8) for the drops made next
//   RecordingDrawer     the real Drawer, with every placement and dirty rectangle recorded
//   ListDropSystem      an IDropSystem over a plain list, answering FindDropAt by a full scan
//   ClockedDropSystem   the real DropSystem on a clock the test sets; can adopt drops
//   TestOptions         rain options as plain fields
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "options/drop_system_options.h"
#include "rain/drop.h"
#include "rain/drop_parameters.h"
#include "rain/drop_system.h"
#include "render/drawer.h"

inline DropParameters QuietParameters() {
  DropParameters p;
  p.ReferenceRadius = 8;
  p.TrackSpeed = 1024;
  p.SpeedA = 512;
  p.SpeedSpreadA = 0;
  p.SpeedB = 512;
  p.SpeedSpreadB = 0;
  p.DriftSpread = 64;
  p.DriftSteps = 4;
  p.SlideAcceleration = 0;
  p.SideSpeed = 0;
  p.MergeDivisor = 3;
  p.StickRadius = 2;
  p.GrowthRate = 16;
  p.LossRate = 8;
  return p;
}

inline void UseParameters(const DropParameters& p) {
  SupplyDropParameters(p);
  SetUpDropParameters(kGrowthCap);
}

struct Placement {
  int32_t x, y, radius, stretch, set;
  bool blend;
  SurfaceRect out;
};

class RecordingDrawer final : public IDrawer {
 public:
  RecordingDrawer(int32_t width, int32_t height) : drawer(width, height, 10) {}

  int AddDirtyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    reported.push_back(SurfaceRect{x1, y2, x2, y1});
    return drawer.AddDirtyRect(x1, y1, x2, y2);
  }
  uint8_t HeightAt(int32_t x, int32_t y) override { return drawer.HeightAt(x, y); }
  int32_t PlaceTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left,
                        int32_t* top, int32_t* right, int32_t* bottom) override {
    const int32_t result = drawer.PlaceTemplate(x, y, radius, stretch, set, left, top, right, bottom);
    placements.push_back({x, y, radius, stretch, set, false, SurfaceRect{*left, *bottom, *right, *top}});
    return result;
  }
  int32_t BlendTemplate(int32_t x, int32_t y, int32_t radius, int32_t stretch, int32_t set, int32_t* left,
                        int32_t* top, int32_t* right, int32_t* bottom) override {
    const int32_t result = drawer.BlendTemplate(x, y, radius, stretch, set, left, top, right, bottom);
    placements.push_back({x, y, radius, stretch, set, true, SurfaceRect{*left, *bottom, *right, *top}});
    return result;
  }

  void Forget() {
    reported.clear();
    placements.clear();
  }
  // Marks every point of the glass as wet track.
  void WetEverything() {
    Surface& s = drawer.surface();
    for (int32_t i = 0; i < s.width() * s.height(); ++i) s.points()[i] = SurfacePoint{1, 0, 0, 1};
  }
  void Wet(int32_t x, int32_t y) { drawer.surface().points()[y * drawer.surface().width() + x] = SurfacePoint{1, 0, 0, 1}; }

  Drawer drawer;
  std::vector<SurfaceRect> reported;  // as given: left, top, right, bottom corners
  std::vector<Placement> placements;
};

class ListDropSystem final : public IDropSystem {
 public:
  Drop* FindDropAt(int32_t x, int32_t y, int32_t r) override {
    for (Drop* drop : drops) {
      if (drop->Overlaps(x, y, r)) return drop;
    }
    return nullptr;
  }
  float CurrentDensity() override { return 0; }
  float Density() override { return 0; }

  std::vector<Drop*> drops;
};

class ClockedDropSystem : public DropSystem {
 public:
  ClockedDropSystem(int32_t width, int32_t height, IDrawer& drawer, uint32_t start = 0)
      : DropSystem(width, height, drawer, start), now(start) {}

  uint32_t Clock() override { return now; }
  using DropSystem::AdoptDrop;
  using DropSystem::HasEnded;
  using DropSystem::SpawnDrops;
  using DropSystem::StepDrops;

  Drop& Add(int32_t vx, int32_t vy, int32_t x, int32_t y, int32_t radius, IDrawer& drawer) {
    return AdoptDrop(std::make_unique<Drop>(vx, vy, -1, -1, x, y, radius, drawer));
  }

  uint32_t now;
};

struct TestOptions final : IDropSystemOptions {
  int32_t density = 0, windX = 0, windY = 0, minRadius = 4, radiusSpread = 3, speed = 30;
  bool gradual = false;

  int32_t GetDensity() override { return density; }
  int32_t GetWindX() override { return windX; }
  int32_t GetWindY() override { return windY; }
  int32_t GetMinDropRadius() override { return minRadius; }
  int32_t GetDropRadiusSpread() override { return radiusSpread; }
  bool IsDensityGradual() override { return gradual; }
  int32_t GetSpeed() override { return speed; }
};

// Counts the steps the drop system reports.
struct StepCounter final : DropSystemListener {
  void Update(IDropSystem&) override { ++steps; }
  int steps = 0;
};
