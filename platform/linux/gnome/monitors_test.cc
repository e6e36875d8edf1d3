#include "platform/linux/gnome/monitors.h"

#include <gtest/gtest.h>

namespace zandrel::linux::gnome {
namespace {

// Headless Mutter 43's reply with one virtual monitor, as gdbus printed it.
constexpr const char* kOneMonitor =
    "(uint32 2, [(('Meta-0', 'MetaVendor', 'MetaVirtualMonitor', '0x00'), [('1920x1080@60.000', 1920, 1080, 60.0, "
    "1.0, [1.0, 2.0], {'is-current': <true>, 'is-preferred': <true>})], {'is-builtin': <false>})], [(0, 0, 1.0, "
    "uint32 0, true, [('Meta-0', 'MetaVendor', 'MetaVirtualMonitor', '0x00')], @a{sv} {})], {'layout-mode': <uint32 "
    "2>})";

// Two monitors in the logical layout: a 2x one on the right that is primary, and a turned one left
// of it whose current mode is its second.
constexpr const char* kTwoMonitors =
    "(uint32 7, [(('DP-1', 'v', 'p', 's'), [('a', 3840, 2160, 60.0, 2.0, [1.0, 2.0], {'is-current': <true>})], "
    "@a{sv} {}), (('HDMI-1', 'v', 'p', 's'), [('b', 1280, 720, 60.0, 1.0, [1.0], @a{sv} {}), ('c', 1920, 1080, "
    "60.0, 1.0, [1.0], {'is-current': <true>})], @a{sv} {})], [(1080, 0, 2.0, uint32 0, true, [('DP-1', 'v', 'p', "
    "'s')], @a{sv} {}), (0, 0, 1.0, uint32 1, false, [('HDMI-1', 'v', 'p', 's')], @a{sv} {})], {'layout-mode': "
    "<uint32 1>})";

TEST(Monitors, ReadsTheLogicalMonitorsOfMuttersStateInBothLayoutModes) {
  std::optional<std::vector<Monitor>> one = monitorsOfState(kOneMonitor);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].connector, "Meta-0");
  EXPECT_EQ((*one)[0].logical, (Rect{0, 0, 1920, 1080}));
  EXPECT_TRUE((*one)[0].primary);

  std::optional<std::vector<Monitor>> two = monitorsOfState(kTwoMonitors);
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  // Logical mode: the stage size is the mode over the scale.
  EXPECT_EQ((*two)[0].logical, (Rect{1080, 0, 1920, 1080}));
  EXPECT_EQ((*two)[0].density(), 2);
  // Turned a quarter: the current mode stands on its side.
  EXPECT_EQ((*two)[1].logical, (Rect{0, 0, 1080, 1920}));
  EXPECT_EQ((*two)[1].pixelWidth, 1080);

  EXPECT_FALSE(monitorsOfState("(uint32 1, [], [])"));
  EXPECT_FALSE(monitorsOfState("not a variant"));
}

TEST(Monitors, ScreenPointsStartAtThePrimaryMonitor) {
  MonitorLayout layout(*monitorsOfState(kTwoMonitors));
  EXPECT_EQ(layout.origin(), (Point{1080, 0}));
  EXPECT_EQ(layout.toPoints(Rect{1100, 10, 5, 5}), (Rect{20, 10, 5, 5}));
  EXPECT_EQ(layout.toStage(Point{-1080, 0}), (Point{0, 0}));
  EXPECT_EQ(layout.monitorAt({5000, 5})->connector, "DP-1");
  EXPECT_EQ(layout.monitorAt({-50, 500})->connector, "HDMI-1");
  // A region across both is taken at the denser one's density.
  EXPECT_EQ(layout.densityOver({1000, 0, 200, 100}), 2);
  EXPECT_EQ(layout.densityOver({0, 0, 100, 100}), 1);
}

TEST(Monitors, ARegionTakesThePixelsBetweenItsRoundedEdges) {
  // 281.3 by 281.25 points from (1828.6, 984.4): the pixels 1829 to 2110 and 984 to 1266, so 281 by
  // 282 where rounding the size would give 281 by 281.
  EXPECT_EQ(onPixelEdges({1828.6, 984.4, 281.3, 281.25}, 1), (Rect{1829, 984, 281, 282}));
  // At two pixels a point the edges fall on half points.
  EXPECT_EQ(onPixelEdges({10.3, 20.2, 5.5, 0.2}, 2), (Rect{10.5, 20, 5.5, 0.5}));
}

TEST(Monitors, PlacesEachMonitorsPictureWhereItShowsInTheRegion) {
  Monitor left{"L", {0, 0, 4, 2}, 1, true, 4, 2};
  Monitor right{"R", {4, 0, 2, 2}, 2, false, 4, 4};  // twice as dense
  // A region over both, at the right one's density: the left one's pixels are doubled.
  Rect region{3, 0, 2, 2};
  std::optional<MonitorPart> l = partOf(left, region, 2, 4, 2);
  std::optional<MonitorPart> r = partOf(right, region, 2, 4, 4);
  ASSERT_TRUE(l && r);
  EXPECT_EQ((std::array{l->x, l->y, l->width, l->height, l->fromX, l->fromY, l->fromWidth, l->fromHeight}),
            (std::array{0, 0, 2, 4, 3, 0, 1, 2}));
  EXPECT_EQ((std::array{r->x, r->y, r->width, r->height, r->fromX, r->fromY, r->fromWidth, r->fromHeight}),
            (std::array{2, 0, 2, 4, 0, 0, 2, 4}));
  EXPECT_FALSE(partOf(left, {10, 10, 5, 5}, 1, 4, 2));

  PixelBuffer leftPicture(4, 2), rightPicture(4, 4), canvas(4, 4);
  for (int32_t y = 0; y < 2; ++y) reinterpret_cast<uint32_t*>(leftPicture.row(y))[3] = 0x00aa00;
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(rightPicture.row(y))[x] = 0x0000bb + x;
  }
  place(canvas, leftPicture, *l);
  place(canvas, rightPicture, *r);
  for (int32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(canvas.rgb(0, y), 0x00aa00u);
    EXPECT_EQ(canvas.rgb(1, y), 0x00aa00u);
    EXPECT_EQ(canvas.rgb(2, y), 0x0000bbu);
    EXPECT_EQ(canvas.rgb(3, y), 0x0000bcu);
  }
}

}  // namespace
}  // namespace zandrel::linux::gnome
