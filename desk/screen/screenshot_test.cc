#include "desk/screen/screenshot.h"

#include <gtest/gtest.h>

#include "desk/frame/target_error.h"
#include "desk/screen/screen_test_scene.h"
#include "desk/screen/test_images.h"

namespace zandrel {
namespace {

using namespace testing_images;

struct ScreenshotTest : ScreenScene {
  Json shot(const Json& args = Json::object()) { return screenshot(state, platform, args); }
  std::string errorOf(const Json& args) {
    try {
      shot(args);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
  // A main display and a second one to its right, each in its own colour.
  void twoDisplays() {
    desktop.displays.add({0, 0, 1920, 1080});
    desktop.displays.add({1920, 0, 1280, 1024});
    desktop.capture.paint({0, 0, 1920, 1080}, 0xc00000);
    desktop.capture.paint({1920, 0, 1280, 1024}, 0x0000c0);
  }
};

TEST_F(ScreenshotTest, TwoDisplaysGiveOnePictureWithTheirLayout) {
  twoDisplays();
  Json result = shot();
  EXPECT_EQ(result["view"], "all");
  EXPECT_EQ(result["display"], -1);
  EXPECT_EQ(result["displays"], 2);
  EXPECT_EQ(desktop.capture.regionRequests.back(), (Rect{0, 0, 3200, 1080}));
  // 3200 × 1080 into 2400 × 1000: the factor 0.75 of the widths.
  EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(2400, 810));
  EXPECT_EQ(result["layout"], Json::parse(R"([
      {"display":0,"primary":true,"x":0,"y":0,"w":1440,"h":810,"nativeWidth":1920,"nativeHeight":1080},
      {"display":1,"primary":false,"x":1440,"y":0,"w":960,"h":768,"nativeWidth":1280,"nativeHeight":1024}])"));
  EXPECT_EQ(firstQuantiser(unbase64(result["image"])), 9);
  Decoded delivered = resultImage(result);
  EXPECT_TRUE(near(delivered.at(700, 400), 0xc00000, 12));
  EXPECT_TRUE(near(delivered.at(1900, 400), 0x0000c0, 12));
  EXPECT_TRUE(near(delivered.at(1900, 800), 0x000000, 12));  // below the shorter display: no screen there
}

TEST_F(ScreenshotTest, AChosenDisplayAmongSeveral) {
  twoDisplays();
  Json result = shot({{"display", "1"}, {"all", true}});
  EXPECT_EQ(result["view"], "display");
  EXPECT_EQ(result["display"], 1);
  EXPECT_EQ(result["displays"], 2);
  EXPECT_FALSE(result.contains("layout"));
  EXPECT_EQ(desktop.capture.regionRequests.back(), (Rect{1920, 0, 1280, 1024}));
  EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(960, 768));
  EXPECT_TRUE(near(resultImage(result).at(480, 384), 0x0000c0, 12));
}

TEST_F(ScreenshotTest, DisplaysThatAreNotThere) {
  twoDisplays();
  EXPECT_EQ(errorOf({{"display", 2}}), "No display 2 (there are 2)");
  EXPECT_EQ(errorOf({{"display", -1}}), "No display -1 (there are 2)");
  EXPECT_EQ(errorOf({{"display", 1000001}}), "\"display\" must be a number from -1000000 to 1000000 (got 1000001.0)");
  EXPECT_FALSE(state.haveShot);

  sim::SimDesktop empty;
  DeskState fresh;
  for (const Json& args : {Json::object(), Json{{"display", 0}}}) {
    try {
      screenshot(fresh, empty.platform(), args);
      ADD_FAILURE() << "no error for " << args;
    } catch (const TargetError& error) {
      EXPECT_EQ(error.message(), "No display 0 (there are 0)");
    }
  }
  EXPECT_THROW(
      {
        try {
          screenshot(fresh, empty.platform(), {{"all", true}});
        } catch (const TargetError& error) {
          EXPECT_EQ(error.message(), "Nothing to capture there");
          throw;
        }
      },
      TargetError);
}

TEST_F(ScreenshotTest, OneDisplayAsTheAllView) {
  desktop.displays.add({0, 0, 1280, 800});
  Json result = shot({{"all", "true"}});
  EXPECT_EQ(result["view"], "all");
  EXPECT_EQ(result["display"], -1);
  EXPECT_EQ(result["layout"], Json::parse(R"([
      {"display":0,"primary":true,"x":0,"y":0,"w":1280,"h":800,"nativeWidth":1280,"nativeHeight":800}])"));
}

TEST_F(ScreenshotTest, TheLayoutIsRelativeToTheUnionOfDisplaysAroundTheMainOne) {
  desktop.displays.add({0, 0, 1000, 800});
  desktop.displays.add({-500, -400, 500, 400});
  Json result = shot({{"maxWidth", 750}});
  // Union (-500, -400) 1500 × 1200, scaled by 0.5 for the width limit.
  EXPECT_EQ(result["layout"][0]["x"], 250);
  EXPECT_EQ(result["layout"][0]["y"], 200);
  EXPECT_EQ(result["layout"][1]["x"], 0);
  EXPECT_EQ(result["layout"][1]["w"], 250);
  EXPECT_EQ(result["layout"][1]["nativeWidth"], 500);
  EXPECT_EQ(desktop.capture.regionRequests.back(), (Rect{-500, -400, 1500, 1200}));
}

TEST_F(ScreenshotTest, TheMainDisplayWhenThereIsOnlyOne) {
  uint32_t first = desktop.displays.add({0, 0, 1920, 1080});
  desktop.displays.add({1920, 0, 800, 600});
  desktop.displays.remove(first);  // no main display any more: the first listed stands in
  Json result = shot();
  EXPECT_EQ(result["view"], "display");
  EXPECT_EQ(result["display"], 0);
  EXPECT_EQ(result["displays"], 1);
  EXPECT_EQ(desktop.capture.regionRequests.back(), (Rect{1920, 0, 800, 600}));
}

}  // namespace
}  // namespace zandrel
