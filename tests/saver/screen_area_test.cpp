// The arithmetic that places monitors on the saver's surfaces.
#include <gtest/gtest.h>

#include "saver/screen_area.h"

namespace {

using Areas = std::vector<ScreenArea>;

TEST(ScreenArea, BoundsHoldEveryAreaAndSkipEmptyOnes) {
  // An empty list bounds to a default ScreenArea.
  EXPECT_EQ(BoundingArea({}), ScreenArea{});
  // The width is 1920 + 1280 = 3200, and the height is that of the taller area, 1080.
  EXPECT_EQ(BoundingArea({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}), (ScreenArea{0, 0, 3200, 1080}));
  // The left edge is -1280 and the right edge is 1920, giving a width of 3200; the top is the
  // least y, 0, and the bottom is 1080.
  EXPECT_EQ(BoundingArea({{-1280, 200, 1280, 720}, {0, 0, 0, 900}, {0, 0, 1920, 1080}}),
            (ScreenArea{-1280, 0, 3200, 1080}));
}

TEST(ScreenArea, AreasInsideAnotherAreDropped) {
  struct Case {
    const char* name;
    Areas areas, kept;
  };
  // An area goes only when it lies wholly inside another; partial overlap keeps both, and of two
  // clones the first stays.
  const Case cases[] = {
      {"side by side", {{0, 0, 1280, 720}, {1280, 0, 1280, 720}}, {{0, 0, 1280, 720}, {1280, 0, 1280, 720}}},
      {"clones keep the first", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}},
      {"halves over a whole", {{0, 0, 1280, 720}, {1280, 0, 1280, 720}, {0, 0, 2560, 720}}, {{0, 0, 2560, 720}}},
      {"overlapping both stay", {{0, 0, 1000, 700}, {500, 0, 1000, 700}}, {{0, 0, 1000, 700}, {500, 0, 1000, 700}}},
      {"empty ones go", {{0, 0, 0, 700}, {0, 0, 800, 600}}, {{0, 0, 800, 600}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DropCoveredAreas(c.areas), c.kept) << c.name;
}

TEST(ScreenArea, MonitorsMapOntoASurfaceShowingTheWholeDesktop) {
  struct Case {
    const char* name;
    Areas monitors;
    ScreenArea desktop;
    int32_t width, height;
    Areas mapped;
  };
  const Areas halves = {{0, 0, 1280, 720}, {1280, 0, 1280, 720}};
  // With a smaller stored mode, 2560 x 720 maps onto 800 x 640, so each axis scales on its own:
  // 1280 becomes 400 and 720 becomes 640. In the clipped case, 2000 + 1280 runs past 2560 and
  // leaves 560, while the monitor at 4000 lies outside the desktop and is dropped. An empty
  // desktop maps nothing.
  const Case cases[] = {
      {"same size", halves, {0, 0, 2560, 720}, 2560, 720, halves},
      {"a smaller stored mode", halves, {0, 0, 2560, 720}, 800, 640, {{0, 0, 400, 640}, {400, 0, 400, 640}}},
      {"a desktop left of the origin", {{-1280, 0, 1280, 720}, {0, 0, 1280, 720}}, {-1280, 0, 2560, 720}, 2560, 720,
       halves},
      {"clipped to the desktop, empty left out", {{2000, 0, 1280, 720}, {4000, 0, 10, 10}}, {0, 0, 2560, 720}, 2560,
       720, {{2000, 0, 560, 720}}},
      {"no desktop", halves, {}, 2560, 720, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MapAreas(c.monitors, c.desktop, c.width, c.height), c.mapped) << c.name;
}

}  // namespace
