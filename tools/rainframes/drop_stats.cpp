// dropstats — how the drops move over a long rain: stops, stutters, runs off the screen.
//
//   dropstats [--minutes N] [--width N] [--height N] [--density N] [--wind-force N]
//             [--wind-direction DEG] [--min-radius N] [--radius-spread N] [--speed N]
//             [--seed N] PARAMS...
//
// For each drop parameter file given, runs the real drop system on a simulated clock, one
// step per frame, for N simulated minutes (default 10), and prints one line per minute:
//   drops      drops on the glass at the end of the minute
//   stops/s    running drops that came to rest (vertical speed 0 after moving)
//   stutter/s  of those, the ones that ran again within 3 steps: a run that jerks, not a stop
//   starts/s   resting drops that began to move
//   run px     mean distance a drop ran before it stopped
//   off/s      drops that ran off the screen
//   merged/s   drops that flowed into another
// The water is written as in the saver (drops read it), but nothing is traced.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/rainframes/rain_scene.h"

namespace {

constexpr int kStutterSteps = 3;

// Forwards the water to the drawer and forgets the dirty rectangles: nothing is drawn.
class UntracedWater final : public IDrawer {
 public:
  IDrawer* water = nullptr;
  int AddDirtyRect(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  uint8_t HeightAt(int32_t x, int32_t y) override { return water->HeightAt(x, y); }
  int32_t PlaceTemplate(int32_t x, int32_t y, int32_t r, int32_t s, int32_t set, int32_t* l,
                        int32_t* t, int32_t* rr, int32_t* b) override {
    return water->PlaceTemplate(x, y, r, s, set, l, t, rr, b);
  }
  int32_t BlendTemplate(int32_t x, int32_t y, int32_t r, int32_t s, int32_t set, int32_t* l,
                        int32_t* t, int32_t* rr, int32_t* b) override {
    return water->BlendTemplate(x, y, r, s, set, l, t, rr, b);
  }
};

// What the tool remembers of a drop from one step to the next.
struct Seen {
  const Drop* drop;
  int32_t x, y;
  bool moving;
  bool flowingIn;
  int restingSteps;  // since it last stopped; -1 if it has not stopped yet
  int32_t startY;    // where the current run began
};

struct Counts {
  long stops = 0, stutters = 0, starts = 0, off = 0, merged = 0;
  long ranPixels = 0;  // by the runs that stopped
};

// Matches this step's drops to the last step's. Drops keep their creation order and new ones
// come last, so one walk pairs them; a new drop at a freed address is told apart by its place.
void Follow(const DropSystem& system, std::vector<Seen>& seen, Counts& counts) {
  std::vector<Seen> now;
  now.reserve(system.DropCount());
  size_t next = 0;
  system.ForEachDrop([&](const Drop& drop) {
    size_t match = next;
    while (match < seen.size() && seen[match].drop != &drop) ++match;
    const bool known = match < seen.size() && std::abs(seen[match].x - drop.X()) <= 64 &&
                       std::abs(seen[match].y - drop.Y()) <= 64;
    Seen entry{&drop, drop.X(), drop.Y(), drop.Vy() != 0, drop.GetMergeState() == Drop::kFlowingIn, -1, drop.Y()};
    if (known) {
      for (size_t gone = next; gone < match; ++gone) (seen[gone].flowingIn ? counts.merged : counts.off)++;
      const Seen& before = seen[match];
      next = match + 1;
      if (before.moving) entry.startY = before.startY;
      if (before.moving && !entry.moving) {
        ++counts.stops;
        counts.ranPixels += drop.Y() - before.startY;
        entry.restingSteps = 0;
      } else if (!before.moving && entry.moving) {
        ++counts.starts;
        if (before.restingSteps >= 0 && before.restingSteps < kStutterSteps) ++counts.stutters;
      } else if (!entry.moving && before.restingSteps >= 0) {
        entry.restingSteps = before.restingSteps + 1;
      }
    }
    now.push_back(entry);
  });
  for (size_t gone = next; gone < seen.size(); ++gone) (seen[gone].flowingIn ? counts.merged : counts.off)++;
  seen.swap(now);
}

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "dropstats: %s\n(see the comment at the top of tools/rainframes/drop_stats.cpp)\n", why);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  RainSceneOptions options;
  options.width = 1920;
  options.height = 1080;
  int minutes = 10;
  std::vector<std::string> tables;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      tables.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    try {
      if (arg == "--minutes") minutes = std::stoi(value);
      else if (arg == "--width") options.width = std::stoi(value);
      else if (arg == "--height") options.height = std::stoi(value);
      else if (arg == "--density") options.density = std::stoi(value);
      else if (arg == "--wind-force") options.windForce = std::stoi(value);
      else if (arg == "--wind-direction") options.windDirectionDegrees = std::stod(value);
      else if (arg == "--min-radius") options.minRadius = std::stoi(value);
      else if (arg == "--radius-spread") options.radiusSpread = std::stoi(value);
      else if (arg == "--speed") options.speed = std::stoi(value);
      else if (arg == "--seed") options.seed = static_cast<uint32_t>(std::stoul(value));
      else Usage(("unknown option " + arg).c_str());
    } catch (const std::logic_error&) {
      Usage(("bad value for " + arg).c_str());
    }
  }
  if (tables.empty()) Usage("give at least one drop parameter file");
  if (options.width < 16 || options.height < 16 || options.speed < 1 || minutes < 1) Usage("bad size, speed or minutes");

  std::printf("%d x %d, density %d, wind %d at %g deg, radii %d..%d, speed %d, seed %u\n", options.width,
              options.height, options.density, options.windForce, options.windDirectionDegrees, options.minRadius,
              options.minRadius + std::max(options.radiusSpread - 1, 0), options.speed, options.seed);
  try {
    for (const std::string& table : tables) {
      LoadDropParameters(table);
      UntracedWater untraced;
      const DropSystemFactory factory = [&untraced](int32_t w, int32_t h, IDrawer& drawer) {
        untraced.water = &drawer;
        return std::make_unique<SimulatedClockDropSystem>(w, h, untraced);
      };
      RainScene scene(options, Picture{options.width, options.height,
                                       std::vector<uint32_t>(static_cast<size_t>(options.width) * options.height)},
                      factory);
      const uint32_t stepMs = 1000 / static_cast<uint32_t>(options.speed);
      std::printf("\n%s\n%6s %7s %8s %9s %8s %7s %7s %8s\n", table.c_str(), "minute", "drops", "stops/s",
                  "stutter/s", "starts/s", "run px", "off/s", "merged/s");
      std::vector<Seen> seen;
      for (int minute = 1; minute <= minutes; ++minute) {
        Counts counts;
        const uint32_t end = static_cast<uint32_t>(minute) * 60'000;
        while (scene.Now() + stepMs <= end) {
          scene.Step(stepMs);
          Follow(scene.System(), seen, counts);
        }
        const auto perSecond = [](long n) { return static_cast<double>(n) / 60.0; };
        const double run = counts.stops > 0 ? static_cast<double>(counts.ranPixels) / counts.stops : 0;
        std::printf("%6d %7zu %8.1f %9.1f %8.1f %7.1f %7.2f %8.2f\n", minute, scene.System().DropCount(),
                    perSecond(counts.stops), perSecond(counts.stutters), perSecond(counts.starts), run,
                    perSecond(counts.off), perSecond(counts.merged));
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dropstats: %s\n", e.what());
    return 1;
  }
  return 0;
}
