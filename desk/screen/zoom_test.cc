/*
 * Drives zoomTool against a 1920 × 1080 test display and checks the region it asks to capture, the
 * image it returns and the mapping it leaves behind. A zoom reads its coordinates in pixels of the
 * current image and then becomes that image itself, so the order of calls within a test decides
 * what the numbers mean. A zoom that fails must leave the mapping as it was.
 */
#include "desk/screen/screen_tools.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "desk/base/mapping.h"
#include "desk/screen/screen_test_scene.h"
#include "desk/screen/test_images.h"

namespace zandrel {
namespace {

using namespace testing_images;

struct ZoomTest : ScreenScene {
  ZoomTest() { desktop.displays.add({0, 0, 1920, 1080}); }
  Json zoomed(const Json& args) { return zoomTool(state, platform, args); }
  // Other exception types are not caught here, so they fail the test instead of passing for an
  // expected error.
  std::string errorOf(const Json& args) {
    try {
      zoomed(args);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
  // Needs an earlier region capture, since back() on an empty list is undefined.
  Rect asked() const { return desktop.capture.regionRequests.back(); }
};

// With no screenshot yet, coordinates count as pixels of a 1365 × 768 image of the display: 100 ×
// 1920 / 1365 = 140.659 across but 100 × 1080 / 768 = 140.625 down, so the axes scale slightly
// differently.
TEST_F(ZoomTest, TheWorkedExampleBeforeAnyScreenshot) {
  Json result = zoomed({{"x", 100}, {"y", 100}});
  EXPECT_NEAR(asked().x, 140.659, 0.001);
  EXPECT_DOUBLE_EQ(asked().y, 140.625);
  EXPECT_NEAR(asked().width, 421.978, 0.001);
  EXPECT_DOUBLE_EQ(asked().height, 281.25);
  EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(422, 281));
  EXPECT_EQ(result["view"], "zoom");
  EXPECT_EQ(result["display"], -1);
  EXPECT_EQ(result["displays"], 1);
  EXPECT_EQ(result["sharpness"], "native");
  EXPECT_FALSE(result.contains("layout"));
  EXPECT_EQ(firstQuantiser(unbase64(result["image"])), 5);
  // Pixel (0, 0) now stands for the corner of the zoomed region, no longer that of the display.
  Point origin = toScreen(state, platform, 0, 0);
  EXPECT_NEAR(origin.x, 140.659, 0.001);
  EXPECT_DOUBLE_EQ(origin.y, 140.625);
}

TEST_F(ZoomTest, SmallAreasGrowToEightPointsRightAndDown) {
  screenshotTool(state, platform, {{"maxWidth", 1920}, {"maxHeight", 1080}});  // one pixel per point
  Json result = zoomed({{"x", 500}, {"y", 300}, {"w", 0}, {"h", 0}});
  EXPECT_EQ(asked(), (Rect{500, 300, 8, 8}));
  EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(8, 8));
  // Pixel 4 of the 8 × 8 image taken at (500, 300) is point 504 across and 304 down; the negative
  // width and the height of 6 both become 8.
  zoomed({{"x", 4}, {"y", 4}, {"w", -50}, {"h", 6}});
  EXPECT_EQ(asked(), (Rect{504, 304, 8, 8}));
}

TEST_F(ZoomTest, LargeAreasAreScaledToFitAndShowBlackBeyondTheScreen) {
  desktop.capture.paint({0, 0, 1920, 1080}, 0xffffff);
  Json result = zoomed({{"x", 0}, {"y", 0}, {"w", 5000}, {"h", 5000}});
  // 7032.97… × 7031.25 points fitted into 1600 × 1200.
  EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(1200, 1200));
  EXPECT_EQ(result["sharpness"], "17% of native");
  Decoded delivered = resultImage(result);
  // The scale is 1200 / 7031.25, about 0.171, so pixel (100, 100) is near point (586, 586) on the
  // white screen, while (1000, 600) is near (5859, 3516), beyond it.
  EXPECT_TRUE(near(delivered.at(100, 100), 0xffffff, 8));
  EXPECT_TRUE(near(delivered.at(1000, 600), 0x000000, 8));
}

TEST_F(ZoomTest, AZoomNarrowsTheLastImage) {
  desktop.capture.paint({1000, 500, 40, 20}, 0x00c000);
  screenshotTool(state, platform, {});
  // The green mark at (1000, 500) points is at (711, 356) in the 1365 × 768 screenshot.
  Json first = zoomed({{"x", 700}, {"y", 340}, {"w", 60}, {"h", 40}});
  Rect firstRegion = asked();
  Decoded picture = resultImage(first);
  // Point (1010, 505) lies inside the 40 × 20 mark, away from its edges, where scaling could blend
  // the colours.
  ImagePoint mark = toImage(state, platform, {1010, 505});
  EXPECT_TRUE(near(picture.at(static_cast<int>(mark.x), static_cast<int>(mark.y)), 0x00c000, 16));
  // The second zoom's corner is in the first zoom's image, so it starts where the first one did.
  double pointsPerPixel = state.mapping.lastRegion.width / state.mapping.lastImage.width;
  zoomed({{"x", 0}, {"y", 0}, {"w", 20}, {"h", 20}});
  EXPECT_DOUBLE_EQ(asked().x, firstRegion.x);
  EXPECT_DOUBLE_EQ(asked().y, firstRegion.y);
  EXPECT_NEAR(asked().width, 20 * pointsPerPixel, 1e-9);
}

TEST_F(ZoomTest, ErrorsLeaveTheMappingAlone) {
  EXPECT_EQ(errorOf({}), "Missing \"x\"");
  EXPECT_EQ(errorOf({{"y", 1}}), "Missing \"x\"");
  // Text that is not a number is reported as if the argument were absent.
  EXPECT_EQ(errorOf({{"x", 1}, {"y", "near the top"}}), "Missing \"y\"");
  zoomed({{"x", 10}, {"y", 10}});
  DeskState before = state;
  desktop.capture.refuse = true;
  EXPECT_EQ(errorOf({{"x", 0}, {"y", 0}}).substr(0, 32), "Screen capture returned nothing.");
  EXPECT_EQ(state.mapping, before.mapping);
}

}  // namespace
}  // namespace zandrel
