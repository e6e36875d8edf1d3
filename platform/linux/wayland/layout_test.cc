#include "platform/linux/wayland/layout.h"

#include <gtest/gtest.h>

namespace zandrel::linux::wayland {
namespace {

LayoutOutput output(uint32_t id, Rect logical, double density = 1) {
  return {id, logical, static_cast<int32_t>(logical.width * density), static_cast<int32_t>(logical.height * density)};
}

TEST(WaylandLayout, PointsStartAtTheOutputAtTheLayoutOrigin) {
  // The second output sits at the origin, the first to its left at negative coordinates.
  Layout layout({output(7, {-1280, 200, 1280, 1024}), output(9, {0, 0, 1920, 1080}, 2)});
  EXPECT_EQ(layout.mainId(), 9u);
  std::vector<Display> displays = layout.displays();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].id, 7u);
  EXPECT_EQ(displays[0].bounds, (Rect{-1280, 200, 1280, 1024}));
  EXPECT_EQ(displays[1].bounds, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(layout.extent(), (Rect{-1280, 0, 3200, 1224}));
}

TEST(WaylandLayout, WithoutAnOutputAtTheOriginTheFirstIsMain) {
  Layout layout({output(3, {100, 50, 800, 600}), output(4, {900, 50, 800, 600})});
  EXPECT_EQ(layout.mainId(), 3u);
  EXPECT_EQ(layout.toPoints(Point{100, 50}), (Point{0, 0}));
  EXPECT_EQ(layout.toLayout(Point{850, 10}), (Point{950, 60}));
  EXPECT_EQ(layout.displays()[1].bounds, (Rect{800, 0, 800, 600}));
  EXPECT_EQ(layout.extent(), (Rect{100, 50, 1600, 600}));
}

TEST(WaylandLayout, DensityIsTheHighestOfTheOutputsARegionTouches) {
  Layout layout({output(1, {0, 0, 1000, 1000}), output(2, {1000, 0, 1280, 720}, 1.5)});
  EXPECT_EQ(layout.densityOver({10, 10, 100, 100}), 1);
  EXPECT_EQ(layout.densityOver({990, 10, 20, 20}), 1.5);
  EXPECT_EQ(layout.densityOver({5000, 5000, 10, 10}), 1);
}

TEST(WaylandLayout, AnEmptyLayoutHasNoDisplays) {
  Layout layout;
  EXPECT_TRUE(layout.empty());
  EXPECT_EQ(layout.mainId(), 0u);
  EXPECT_TRUE(layout.displays().empty());
}

}  // namespace
}  // namespace zandrel::linux::wayland
