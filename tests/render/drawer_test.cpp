/*
 * Tests the Drawer, which puts surface templates into a height grid, keeps a list of dirty
 * rectangles and passes them to the tracer when it draws a frame. The tests check that every
 * template is generated for every radius and stretch, and how dirty rectangles are put in order
 * and filtered. They also check how placement clamps the stretch and reports its bounds. Finally
 * they check that Draw locks each buffer once, traces only the listed rectangles and clears the
 * list only when both locks succeed. Tests that change the tracer's global switches call
 * TracerStartUp at their end to restore the defaults.
 */
#include "render/drawer.h"

#include <gtest/gtest.h>

#include "render/tracer.h"
#include "tests/render/pixel_test_buffer.h"

namespace {

TEST(Drawer, PreparesEveryTemplateForEveryRadiusAndStretch) {
  Drawer drawer(64, 48, 10);
  int count = 0;
  for (int set : {kTrackTemplates, kDropTemplates})
    for (int r = 1; r <= 10; ++r)
      for (int b = 0; b <= r; ++b) {
        const SurfaceTemplate& t = drawer.Template(set, r, b);
        EXPECT_TRUE(t.generated());
        EXPECT_EQ(t.radius(), r);
        EXPECT_EQ(t.stretch(), b);
        ++count;
      }
  // Radius r allows stretches 0 to r, which is r + 1 templates: 2 + 3 + ... + 11 = 65 for each of
  // the two sets up to radius 10.
  EXPECT_EQ(count, 65 + 65);
}

TEST(Drawer, DirtyRectanglesAreOrderedAndThinOnesIgnored) {
  Drawer drawer(64, 48, 2);
  struct Case {
    int x1, y1, x2, y2;
    int result;
  };
  const Case cases[] = {
      {1, 2, 5, 9, 1},    {5, 9, 1, 2, 2},  {5, 2, 1, 9, 3},  // any corner order, same rectangle
      {4, 2, 4, 9, 0},    {1, 7, 5, 7, 0},  {3, 3, 3, 3, 0},  // a column, a row, a point
      {-10, -5, 100, 90, 4},                                  // no clipping here
  };
  // AddDirtyRect returns the new list size when it keeps a rectangle and 0 when it drops one with
  // no width or no height, so the kept cases return 1, 2, 3 and the last one returns 4.
  for (const Case& c : cases) EXPECT_EQ(drawer.AddDirtyRect(c.x1, c.y1, c.x2, c.y2), c.result);
  ASSERT_EQ(drawer.dirtyRects().size(), 4u);
  // Corners are sorted before they are stored, so (5, 9, 1, 2) and (5, 2, 1, 9) both become left
  // 1, top 2, right 5, bottom 9, which SurfaceRect takes as left, bottom, right, top.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(drawer.dirtyRects()[i], (SurfaceRect{1, 9, 5, 2}));
  EXPECT_EQ(drawer.dirtyRects()[3], (SurfaceRect{-10, 90, 100, -5}));
}

TEST(Drawer, PlacementClampsTheStretchAndReportsTheRectangle) {
  struct Case {
    int stretch, expectedStretch;
  };
  // The stretch is clamped to 0 through the radius: -3 gives 0 and 9 gives 3, so the top edge runs
  // from 17 up to 14 while the other edges stay fixed.
  for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{9, 3}}) {
    Drawer drawer(40, 40, 3);
    int32_t l = -1, t = -1, r = -1, b = -1;
    const int32_t right = drawer.PlaceTemplate(20, 20, 3, c.stretch, kDropTemplates, &l, &t, &r, &b);
    EXPECT_EQ(right, r);
    // Left is the centre minus the radius, 20 - 3 = 17, right is the centre plus the radius less
    // one, 22, and bottom is 22 as well; only the top grows with the stretch.
    EXPECT_EQ(l, 17);
    EXPECT_EQ(r, 22);
    EXPECT_EQ(t, 20 - 3 - c.expectedStretch) << c.stretch;
    EXPECT_EQ(b, 22);
    // The centre of a radius-3 drop template holds height 3 at every stretch.
    EXPECT_EQ(drawer.HeightAt(20, 20), 3);
  }
  Drawer drawer(40, 40, 3);
  int32_t l, t, r, b;
  // A template lying wholly to the left of the grid reports an all-zero rectangle.
  drawer.BlendTemplate(-20, 5, 2, 0, kTrackTemplates, &l, &t, &r, &b);
  EXPECT_EQ((SurfaceRect{l, b, r, t}), (SurfaceRect{0, 0, 0, 0}));
  drawer.PlaceTemplate(5, 5, 2, 0, kTrackTemplates, &l, &t, &r, &b);
  // A radius-2 track template leaves height 1 at its centre, where the radius-3 drop template
  // above leaves 3.
  EXPECT_EQ(drawer.HeightAt(5, 5), 1);
  // Clear sets every height in the 40 by 40 grid back to 0.
  drawer.Clear();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(drawer.HeightAt(x, y), 0);
}

TEST(Drawer, DrawTracesTheDirtyRectanglesOnceAndForgetsThem) {
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
  // Anti-aliasing is off, so the filter pass touches only track points and every pixel the tracer
  // changes is a wet point.
  _tracer_anti_alias = 0;
  constexpr int W = 32, H = 24;
  Drawer drawer(W, H, 4);
  TestBuffer frame(W, H, 32), picture(W, H, 32);
  picture.FillDistinct(1);
  frame.FillDistinct(2);

  // With an empty dirty list, Draw returns before it locks either buffer.
  drawer.Draw(frame, picture);
  EXPECT_EQ(frame.locks, 0) << "nothing dirty, nothing locked";
  EXPECT_EQ(picture.locks, 0);

  // Two bodies whose flat points copy the picture in place; only the first is reported dirty.
  int32_t l, t, r, b;
  drawer.PlaceTemplate(8, 8, 4, 0, kDropTemplates, &l, &t, &r, &b);
  drawer.AddDirtyRect(l, t, r, b);
  // The second drop changes heights but is never listed, so its pixels must keep the frame's fill.
  drawer.PlaceTemplate(24, 16, 4, 0, kDropTemplates, &l, &t, &r, &b);
  drawer.AddDirtyRect(-40, -40, -20, -20);  // wholly outside: dropped when rendered
  drawer.Draw(frame, picture);
  EXPECT_EQ(frame.locks, 1);
  EXPECT_EQ(frame.unlocks, 1);
  EXPECT_EQ(picture.locks, 1);
  EXPECT_EQ(picture.unlocks, 1);
  EXPECT_TRUE(drawer.dirtyRects().empty());

  int changed = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The first drop at (8, 8) with radius 4 covers columns and rows 4 to 11, that is 8 - 4
      // through 8 + 4 - 1.
      const bool inFirst = x >= 4 && x <= 11 && y >= 4 && y <= 11;
      // Each pixel is compared with its starting fill (salt 2), so any difference marks a pixel
      // the tracer wrote.
      if (frame.Get(x, y) != frame.Mix(x, y, 2)) {
        ++changed;
        EXPECT_TRUE(inFirst) << x << "," << y;
        EXPECT_GT(drawer.HeightAt(x, y), 0);
      }
    }
  EXPECT_GT(changed, 20);
  // At the peak the normal has no x or y part, so the offset is 0 and the pixel comes from the
  // same place in the picture.
  EXPECT_EQ(frame.Get(8, 8), picture.Get(8, 8)) << "the peak is flat and copies in place";
  // Restores the default switches, anti-aliasing included, for the tests that follow.
  TracerStartUp(0xFF0000, 0xFF00, 0xFF);
}

// A lock that fails keeps the list for the next frame.
class FailingBuffer : public TestBuffer {
 public:
  using TestBuffer::TestBuffer;
  // Every call throws, so any Draw that reaches this lock fails.
  SurfaceDesc Lock() override { throw std::runtime_error("surface lost"); }
};

TEST(Drawer, FailedLockPropagatesAndKeepsTheRectangles) {
  Drawer drawer(16, 16, 2);
  drawer.AddDirtyRect(1, 1, 5, 5);
  FailingBuffer frame(16, 16, 32);
  TestBuffer picture(16, 16, 32);
  // The destination lock fails first, so nothing is traced and the rectangle stays in the list.
  EXPECT_THROW(drawer.Draw(frame, picture), std::runtime_error);
  EXPECT_EQ(drawer.dirtyRects().size(), 1u);
  TestBuffer good(16, 16, 32);
  FailingBuffer badSource(16, 16, 32);
  // Here the destination locks and the source throws, and Draw has to unlock the destination
  // before the exception leaves it.
  EXPECT_THROW(drawer.Draw(good, badSource), std::runtime_error);
  EXPECT_EQ(good.unlocks, good.locks) << "the destination is released when the source fails";
  EXPECT_EQ(drawer.dirtyRects().size(), 1u);
}

}  // namespace
