/*
 * Checks the coordinate mapping and the display listing against a simulated desktop. The tests add
 * or move displays, or record a capture directly in the state, then compare converted positions
 * with values worked out by hand.
 */
#include "desk/base/mapping.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

struct MappingTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  // Bound to desktop, which must therefore be declared first.
  Platform& platform = desktop.platform();
};

TEST_F(MappingTest, DefaultFitsTheMainDisplayWithoutEnlarging) {
  struct Case {
    double w, h, imageW, imageH;
  };
  // For 1440 × 900 the height decides: 768 / 900 = 0.8533, and 1228.8 rounds to 1229. For 3000 ×
  // 500 the width does, and 227.67 rounds to 228.
  for (Case c : {Case{1920, 1080, 1365, 768}, Case{1440, 900, 1229, 768}, Case{1280, 720, 1280, 720},
                 Case{3000, 500, 1366, 228}}) {
    sim::SimDesktop scene;
    DeskState fresh;
    scene.displays.add({0, 0, c.w, c.h});
    ensureMapping(fresh, scene.platform());
    EXPECT_EQ(fresh.mapping.lastImage, (Size{c.imageW, c.imageH})) << c.w << "x" << c.h;
    EXPECT_FALSE(fresh.mapping.haveShot);
  }
}

TEST_F(MappingTest, DefaultConversionsAreUnroundedInAndRoundedOut) {
  desktop.displays.add({0, 0, 1920, 1080});
  // 960 × 1365 / 1920 = 682.5, which rounds to 683; going back gives 960.703, so a round trip need
  // not return the starting point.
  EXPECT_EQ(toImage(state, platform, {960, 540}), (ImagePoint{683, 384}));
  Point p = toScreen(state, platform, 683, 384);
  EXPECT_NEAR(p.x, 960.703, 0.001);
  EXPECT_DOUBLE_EQ(p.y, 540.0);
}

TEST_F(MappingTest, DefaultFollowsTheMainDisplayUntilTheFirstCapture) {
  uint32_t main = desktop.displays.add({0, 0, 1920, 1080});
  ensureMapping(state, platform);
  desktop.displays.move(main, {0, 0, 1280, 720});
  EXPECT_EQ(toImage(state, platform, {1280, 720}), (ImagePoint{1280, 720}));
  // Setting the flag alone freezes the 1280 × 720 default just read, so the next move has no
  // effect.
  state.mapping.haveShot = true;
  desktop.displays.move(main, {0, 0, 640, 480});
  EXPECT_EQ(toImage(state, platform, {1280, 720}), (ImagePoint{1280, 720}));
}

TEST_F(MappingTest, AfterACapture) {
  desktop.displays.add({0, 0, 1920, 1080});
  // Two screen points per image pixel: x 200 maps to 100 + 800 × 200 / 400 = 500.
  state.mapping.record({100, 50, 800, 600}, {400, 300});
  EXPECT_EQ(toScreen(state, platform, 200, 150), (Point{500, 350}));
  EXPECT_EQ(toImage(state, platform, {101, 51}), (ImagePoint{1, 1}));
  EXPECT_EQ(toImage(state, platform, {99, 49}), (ImagePoint{-1, -1}));  // -0.5 rounds away from zero
  // Far outside the captured region, yet not clamped to the 400-pixel width.
  EXPECT_EQ(toImage(state, platform, {2100, 50}), (ImagePoint{1000, 0}));
  Json left = imageRect(state, platform, {0, 50, 50, 20});
  EXPECT_EQ(left, (Json{{"x", -50}, {"y", 0}, {"w", 25}, {"h", 10}}));
  // Adjacent rectangles stay adjacent: sizes come from the rounded corners.
  Json a = imageRect(state, platform, {101, 50, 3, 3});
  Json b = imageRect(state, platform, {104, 50, 3, 3});
  // The edges 101 and 104 map to 0.5 and 2 after rounding to 1 and 2, so a is 1 wide and ends
  // where b starts. Rounding its width of 1.5 by itself would give 2 and an overlap.
  EXPECT_EQ(a["x"].get<int>() + a["w"].get<int>(), b["x"].get<int>());
}

TEST_F(MappingTest, NoDisplayRefusesToConvert) {
  EXPECT_THROW(toImage(state, platform, {1, 1}), TargetError);
  EXPECT_THROW(toScreen(state, platform, 1, 1), TargetError);
  // The listing needs no mapping, so it reports zeros where the conversions throw.
  EXPECT_EQ(screenSize(platform), (Json{{"width", 0}, {"height", 0}, {"displays", Json::array()}}));
}

TEST_F(MappingTest, ScreenSizeWithADisplayLeftOfTheMainOne) {
  desktop.displays.add({0, 0, 1920.7, 1080});
  // The negative fraction tells truncation from flooring, which would give -1281.
  desktop.displays.add({-1280.5, 100, 1280, 1024});
  Json expected = {{"width", 1920},
                   {"height", 1080},
                   {"displays",
                    {{{"index", 0}, {"primary", true}, {"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}},
                     {{"index", 1}, {"primary", false}, {"x", -1280}, {"y", 100}, {"width", 1280}, {"height", 1024}}}}};
  EXPECT_EQ(screenSize(platform), expected);
}

TEST_F(MappingTest, AtMostSixteenDisplays) {
  for (int i = 0; i < 20; ++i) desktop.displays.add({i * 100.0, 0, 100, 100});
  EXPECT_EQ(displays(platform).size(), 16u);
  EXPECT_EQ(screenSize(platform)["displays"].size(), 16u);
}

}  // namespace
}  // namespace zandrel
