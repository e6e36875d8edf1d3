/*
 * Drives screenshotTool() on a simulated desktop and checks both sides of it: the JSON result with
 * its decoded picture, and the region or window that the simulated capture was asked for. Each
 * test sets up its displays and windows first, then calls shot(), or errorOf() where a refusal is
 * expected. The mapping in the fixture's state shows whether a shot was recorded and how points
 * convert to image pixels.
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

struct ScreenshotTest : ScreenScene {
  Json shot(const Json& args = Json::object()) { return screenshotTool(state, platform, args); }
  // Returns the message so that a test can compare it directly; the marker text makes a missing
  // exception fail that comparison. Other exception types pass through and fail the test.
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
    // The display added first counts as the main one, which the layout's "primary" relies on.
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
  // The picture of all displays is compressed harder than a window's, for which the window test
  // expects 5.
  EXPECT_EQ(firstQuantiser(unbase64(result["image"])), 9);
  Decoded delivered = resultImage(result);
  // At the factor 0.75, image x 700 is point 933 on the first display and 1900 is point 2533 on
  // the second, which begins at 1920. The tolerance allows for JPEG loss.
  EXPECT_TRUE(near(delivered.at(700, 400), 0xc00000, 12));
  EXPECT_TRUE(near(delivered.at(1900, 400), 0x0000c0, 12));
  EXPECT_TRUE(near(delivered.at(1900, 800), 0x000000, 12));  // below the shorter display: no screen there
}

TEST_F(ScreenshotTest, AChosenDisplayAmongSeveral) {
  twoDisplays();
  // The index may come as text, and a chosen display wins over "all".
  Json result = shot({{"display", "1"}, {"all", true}});
  EXPECT_EQ(result["view"], "display");
  EXPECT_EQ(result["display"], 1);
  EXPECT_EQ(result["displays"], 2);
  EXPECT_FALSE(result.contains("layout"));
  EXPECT_EQ(desktop.capture.regionRequests.back(), (Rect{1920, 0, 1280, 1024}));
  // The height decides: 768 / 1024 = 0.75 is smaller than 1366 / 1280, so the width becomes 960.
  EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(960, 768));
  EXPECT_TRUE(near(resultImage(result).at(480, 384), 0x0000c0, 12));
}

TEST_F(ScreenshotTest, DisplaysThatAreNotThere) {
  twoDisplays();
  EXPECT_EQ(errorOf({{"display", 2}}), "No display 2 (there are 2)");
  EXPECT_EQ(errorOf({{"display", -1}}), "No display -1 (there are 2)");
  // This range is enforced while the argument is read, so the message differs from the one for an
  // index missing from the display list.
  EXPECT_EQ(errorOf({{"display", 1000001}}), "\"display\" must be a number from -1000000 to 1000000 (got 1000001.0)");
  // A refused request must not leave a mapping behind, or later coordinates would refer to a
  // picture nobody received.
  EXPECT_FALSE(state.mapping.haveShot);

  sim::SimDesktop empty;
  DeskState fresh;
  // Both calls end at display 0: the first because no main display is found, the second because it
  // asks for it.
  for (const Json& args : {Json::object(), Json{{"display", 0}}}) {
    try {
      screenshotTool(fresh, empty.platform(), args);
      ADD_FAILURE() << "no error for " << args;
    } catch (const TargetError& error) {
      EXPECT_EQ(error.message(), "No display 0 (there are 0)");
    }
  }
  // The inner handler checks the message and throws again, so that EXPECT_THROW still notices when
  // no exception comes at all.
  EXPECT_THROW(
      {
        try {
          screenshotTool(fresh, empty.platform(), {{"all", true}});
        } catch (const TargetError& error) {
          EXPECT_EQ(error.message(), "Nothing to capture there");
          throw;
        }
      },
      TargetError);
}

TEST_F(ScreenshotTest, OneDisplayAsTheAllView) {
  desktop.displays.add({0, 0, 1280, 800});
  // Without "all", a single display would give the "display" view. 1280 × 800 fits the limits of
  // 2400 × 1000 and is not enlarged, so layout and native sizes agree.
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
  // The main display's origin lies 500 right of and 400 below the union's corner, which gives 250
  // and 200 after halving.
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
  // The index counts the displays still listed, so the remaining one is 0 although it was added
  // second.
  EXPECT_EQ(result["display"], 0);
  EXPECT_EQ(result["displays"], 1);
  EXPECT_EQ(desktop.capture.regionRequests.back(), (Rect{1920, 0, 800, 600}));
}

struct WindowShotTest : ScreenshotTest {
  // Two apps: an editor window partly covered by a terminal in front, which has the focus.
  WindowShotTest() {
    desktop.displays.add({0, 0, 1920, 1080});
    desktop.apps.add(10, "Editor");
    desktop.apps.add(20, "Terminal");
    // This window reaches x 2100, beyond the display's edge at 1920; its full bounds are still
    // expected in the request.
    editor = desktop.apps.openWindow(10, "notes.txt", {100, 100, 2000, 1000})->window;
    terminal = desktop.apps.openWindow(20, "bash", {600, 300, 800, 500})->window;
    desktop.apps.setFront(20);
    desktop.capture.setWindowColour(editor, 0x20a020);
    desktop.capture.setWindowColour(terminal, 0x202020);
  }
  uint32_t editor = 0;
  uint32_t terminal = 0;
};

TEST_F(WindowShotTest, TheWindowAloneWithItsOwnLimitsAndQuality) {
  Json result = shot({{"window", true}, {"title", "notes"}});
  // The window's id goes with its bounds, which is how the capture can leave out whatever covers
  // it.
  EXPECT_EQ(desktop.capture.windowRequests.back(), std::pair(editor, Rect{100, 100, 2000, 1000}));
  EXPECT_EQ(result["view"], "window");
  EXPECT_EQ(result["display"], -1);
  EXPECT_EQ(result["displays"], 1);
  EXPECT_FALSE(result.contains("layout"));
  // 2000 × 1000 points into 1600 × 1200.
  EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(1600, 800));
  // 1600 pixels for 2000 points is 0.8.
  EXPECT_EQ(result["sharpness"], "80% of native");
  EXPECT_EQ(firstQuantiser(unbase64(result["image"])), 5);
  // The terminal in front does not show: the picture is the editor's own.
  Decoded delivered = resultImage(result);
  // Image point (600, 300) is desktop point (850, 475): divide by 0.8 and add the window's origin
  // of 100. That lies under the terminal, so a plain region capture would show 0x202020 here.
  EXPECT_TRUE(near(delivered.at(600, 300), 0x20a020, 12)) << std::hex << delivered.at(600, 300);
  // Coordinates now refer to the window's picture.
  EXPECT_EQ(toImage(state, platform, {100, 100}), (ImagePoint{0, 0}));
  // The window's far corner: (2100 - 100) × 0.8 = 1600 and (1100 - 100) × 0.8 = 800.
  EXPECT_EQ(toImage(state, platform, {2100, 1100}), (ImagePoint{1600, 800}));
}

TEST_F(WindowShotTest, WithoutTitleOrHandleTheFrontWindowIsTaken) {
  // "app" and "name" point at the editor but do not select a window, so the terminal, which has
  // the focus, is expected.
  shot({{"window", "1"}, {"app", "Editor"}, {"name", "notes"}, {"maxWidth", 400}});
  EXPECT_EQ(desktop.capture.windowRequests.back().first, terminal);
  shot({{"window", true}, {"handle", editor}});
  EXPECT_EQ(desktop.capture.windowRequests.back().first, editor);
  // Window shots must not fall back to capturing a screen region.
  EXPECT_EQ(desktop.capture.regionRequests.size(), 0u);
}

TEST_F(WindowShotTest, WindowErrorsPassThrough) {
  // These errors arise while the window is looked up, before screenshot() is called.
  EXPECT_EQ(errorOf({{"window", true}, {"handle", 999}}),
            "Window 999 is not open any more (or is hidden). Call list_windows for the current ones.");
  EXPECT_EQ(errorOf({{"window", true}, {"title", "spreadsheet"}}),
            "No open window matches \"spreadsheet\". Open windows: Terminal: bash, Editor: notes.txt");
  // Both must be closed, since any window left open could be taken as the front one.
  desktop.apps.closeWindow(editor);
  desktop.apps.closeWindow(terminal);
  EXPECT_EQ(errorOf({{"window", true}}), "No window is open");
  EXPECT_FALSE(state.mapping.haveShot);
}

}  // namespace
}  // namespace zandrel
