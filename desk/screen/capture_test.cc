/*
 * Takes captures of a simulated desktop and checks the JSON reply, the decoded JPEG, the PNG copy
 * and the coordinate mapping left in the state. Tests of whole displays and limits go through the
 * screenshot tool with its JSON arguments; those that need their own region, window or view call
 * capture() directly. A scene is set up before its shot, because the pictures are compared with
 * what was painted.
 */
#include "desk/screen/capture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "desk/base/target_error.h"
#include "desk/base/mapping.h"
#include "desk/screen/screen_test_scene.h"
#include "desk/screen/screen_tools.h"
#include "desk/screen/test_images.h"

namespace zandrel {
namespace {

using namespace testing_images;

const char* const kRefused =
    "Screen capture returned nothing. macOS needs Screen Recording permission for Zandrel Desktop: "
    "System Settings → Privacy & Security → Screen Recording, then restart Zandrel Desktop.";

struct CaptureTest : ScreenScene {
  Json shot(const Json& args = Json::object()) { return screenshotTool(state, platform, args); }

  // Gives the message of the TargetError that a direct capture() throws. Other exceptions pass
  // through and fail the test; a capture that succeeds gives a text no test expects.
  std::string errorOf(Rect region, std::optional<uint32_t> window = std::nullopt) {
    try {
      capture(state, platform, {region, window, 1366, 768, "display", 0, 1});
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
};

TEST_F(CaptureTest, WorkedFiguresForAWholeDisplay) {
  struct Case {
    double w, h, density;
    int imageW, imageH;
    const char* sharpness;
    double ocrScale;
  };
  // For 1920 by 1080 the height is the tighter limit: 768 / 1080 = 0.7111 makes the width 1365.33,
  // rounded to 1365, and ocrScale is 1365 / 1920, from the rounded width. At two pixels per point,
  // 0.8533 × 2 passes 0.99 and reads "native".
  for (Case c : {Case{1920, 1080, 1, 1365, 768, "71% of native", 0.7109375},
                 Case{1440, 900, 2, 1229, 768, "native", 1229.0 / 2880},
                 Case{2560, 1440, 1, 1365, 768, "53% of native", 1365.0 / 2560}}) {
    // Each case needs its own desktop and state, or the displays would add up and "displays" would
    // not stay 1.
    sim::SimDesktop scene;
    DeskState fresh;
    scene.displays.add({0, 0, c.w, c.h});
    scene.capture.pixelsPerPoint = c.density;
    Json result = screenshotTool(fresh, scene.platform(), Json::object());
    EXPECT_EQ(result["view"], "display");
    EXPECT_EQ(result["display"], 0);
    EXPECT_EQ(result["displays"], 1);
    EXPECT_EQ(result["mime"], "image/jpeg");
    EXPECT_EQ(result["width"], c.imageW);
    EXPECT_EQ(result["height"], c.imageH);
    EXPECT_EQ(result["sharpness"], c.sharpness);
    EXPECT_DOUBLE_EQ(result["ocrScale"].get<double>(), c.ocrScale);
    EXPECT_EQ(result.size(), 10u) << result.dump().substr(0, 300);
    Decoded delivered = resultImage(result);
    EXPECT_EQ(std::pair(delivered.width, delivered.height), std::pair(c.imageW, c.imageH));
    std::optional<Decoded> copy = decodePng(copyBytes(scene, result));
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::pair(copy->width, copy->height),
              std::pair(static_cast<int>(c.w * c.density), static_cast<int>(c.h * c.density)));
  }
}

TEST_F(CaptureTest, LimitsShrinkButNeverEnlarge) {
  desktop.displays.add({0, 0, 1920, 1080});
  struct Case {
    Json args;
    int w, h;
    const char* sharpness;
  };
  // A limit of 0 or -5 gives a scale of zero or less, and each side is then raised to 1 pixel.
  // "nan" limits nothing, so 540 / 1080 = 0.5 decides alone.
  for (const Case& c : {Case{{{"maxWidth", 5000}, {"maxHeight", 5000}}, 1920, 1080, "native"},
                        Case{{{"maxWidth", 0}}, 1, 1, "0% of native"},
                        Case{{{"maxWidth", 960}, {"maxHeight", "2000"}}, 960, 540, "50% of native"},
                        Case{{{"maxWidth", -5}}, 1, 1, "0% of native"},
                        Case{{{"maxWidth", "nan"}, {"maxHeight", 540}}, 960, 540, "50% of native"}}) {
    Json result = shot(c.args);
    EXPECT_EQ(std::pair(result["width"].get<int>(), result["height"].get<int>()), std::pair(c.w, c.h)) << c.args;
    EXPECT_EQ(result["sharpness"], c.sharpness) << c.args;
    Decoded delivered = resultImage(result);
    EXPECT_EQ(std::pair(delivered.width, delivered.height), std::pair(c.w, c.h));
  }
}

TEST_F(CaptureTest, ThePicturesShowTheScreenScaledByAveraging) {
  desktop.displays.add({0, 0, 1920, 1080});
  desktop.capture.paint({0, 0, 960, 1080}, 0xd02020);
  desktop.capture.paint({960, 0, 960, 1080}, 0x2040d0);
  // One-point stripes of black and white: averaged they are grey, sampled they would be one or the other.
  desktop.capture.paint({400, 400, 200, 200}, [](Point p) { return static_cast<int>(p.x) % 2 ? 0xffffffu : 0u; });
  Json result = shot();
  Decoded delivered = resultImage(result);
  EXPECT_TRUE(near(delivered.at(100, 100), 0xd02020, 12)) << std::hex << delivered.at(100, 100);
  EXPECT_TRUE(near(delivered.at(1200, 600), 0x2040d0, 12)) << std::hex << delivered.at(1200, 600);
  // 500 × 1365 / 1920 is about 355.5, well inside the stripes.
  uint32_t grey = delivered.at(355, 355);  // (500, 500) in points
  EXPECT_TRUE(near(grey, 0x808080, 24)) << std::hex << grey;

  std::optional<Decoded> copy = decodePng(copyBytes(desktop, result));
  ASSERT_TRUE(copy);
  // The copy is lossless and unscaled, so colours must match exactly at screen coordinates: even
  // stripe columns black, odd ones white, and column 600 just past the stripes.
  EXPECT_EQ(copy->at(0, 0), 0xd02020u);
  EXPECT_EQ(copy->at(1919, 1079), 0x2040d0u);
  EXPECT_EQ(copy->at(500, 500), 0u);
  EXPECT_EQ(copy->at(501, 500), 0xffffffu);
  EXPECT_EQ(copy->at(600, 500), 0xd02020u);
}

TEST_F(CaptureTest, JpegQualityFollowsTheView) {
  desktop.displays.add({0, 0, 800, 600});
  uint32_t id = desktop.windows.open(42, "Editor", "notes.txt", {10, 10, 300, 200});
  desktop.capture.setWindowColour(id, 0x00ff00);
  // libjpeg scales its first luminance entry, 16, by 200 - 2 × quality percent: 16 × 56% rounds to
  // 9, and at quality 85, 16 × 30% rounds to 5.
  EXPECT_EQ(firstQuantiser(unbase64(shot()["image"])), 9);  // quality 72
  EXPECT_EQ(firstQuantiser(unbase64(shot({{"all", true}})["image"])), 9);
  Json window = capture(state, platform, {{10, 10, 300, 200}, id, 1600, 1200, "window", -1, 1});
  EXPECT_EQ(firstQuantiser(unbase64(window["image"])), 5);  // quality 85
  EXPECT_TRUE(near(resultImage(window).at(150, 100), 0x00ff00, 8));
  Json zoomed = capture(state, platform, {{10, 10, 300, 200}, std::nullopt, 1600, 1200, "zoom", -1, 1});
  EXPECT_EQ(firstQuantiser(unbase64(zoomed["image"])), 5);
}

TEST_F(CaptureTest, ASuccessfulCaptureSetsTheMapping) {
  desktop.displays.add({0, 0, 1920, 1080});
  // The fractional origin and odd sides force rounding: 400 / 801 gives 400 by 300.1, delivered as
  // 400 by 300, yet the region's far corner must still map to the image's.
  Rect region{100.5, 50, 801, 601};
  Json result = capture(state, platform, {region, std::nullopt, 400, 400, "zoom", -1, 1});
  EXPECT_TRUE(state.mapping.haveShot);
  EXPECT_EQ(toImage(state, platform, {100.5, 50}), (ImagePoint{0, 0}));
  EXPECT_EQ(toImage(state, platform, {region.maxX(), region.maxY()}),
            (ImagePoint{result["width"].get<int64_t>(), result["height"].get<int64_t>()}));
  EXPECT_EQ(desktop.capture.regionRequests.back(), region);
}

TEST_F(CaptureTest, FailuresLeaveTheMappingAsItWas) {
  desktop.displays.add({0, 0, 1920, 1080});
  shot({{"maxWidth", 640}});
  // Taken after a good shot, so the comparison at the end is with a mapping already set.
  DeskState before = state;
  size_t copies = filesInTmp();

  EXPECT_EQ(errorOf({0, 0, 1.99, 500}), "Nothing to capture there");
  EXPECT_EQ(errorOf({0, 0, 500, 1}), "Nothing to capture there");
  // NaN fails every comparison; checkRegion negates its "at least 2" test, so NaN is turned away
  // too.
  EXPECT_EQ(errorOf({0, 0, NAN, 500}), "Nothing to capture there");
  EXPECT_EQ(errorOf({0, 0, 100000, 100000}), "The region to capture is too large (100000 by 100000 points); zoom into a smaller area");
  EXPECT_EQ(errorOf({0, 0, 300, 300}, 99), kRefused);  // a window that is not there
  desktop.capture.refuse = true;
  EXPECT_EQ(errorOf({0, 0, 300, 300}), kRefused);
  desktop.capture.refuse = false;
  // A picture under 2 pixels, from a screen with fewer pixels than points.
  desktop.capture.pixelsPerPoint = 0.25;
  // Five points at 0.25 pixels each make fewer than 2 pixels: the region passes its own check, but
  // the picture is refused.
  EXPECT_EQ(errorOf({0, 0, 5, 300}), kRefused);

  EXPECT_EQ(state.mapping, before.mapping);
  // Each of these failures comes before the PNG encoder is made, so no copy is left behind.
  EXPECT_EQ(filesInTmp(), copies);
}

TEST_F(CaptureTest, TheOcrCopyIsTheUsersAloneUnderAFreshName) {
  desktop.displays.add({0, 0, 640, 480});
  Json first = shot();
  Json second = shot();
  std::string path = first["ocrFile"].get<std::string>();
  ASSERT_TRUE(path.starts_with(tmp + "/"));
  EXPECT_TRUE(isFreshCopyName(path.substr(tmp.size() + 1))) << path;
  EXPECT_NE(first["ocrFile"], second["ocrFile"]);
  EXPECT_EQ(desktop.files.mode(path), 0600u);
  EXPECT_EQ(first["ocrScale"], 1.0);
}

TEST_F(CaptureTest, AnOcrCopyThatCannotBeWrittenIsNull) {
  desktop.displays.add({0, 0, 640, 480});
  // A failed copy does not fail the capture: writeCopy turns it into nothing, the reply carries
  // null and the mapping is still recorded.
  desktop.files.refuseCreations(true);
  Json result = shot();
  EXPECT_TRUE(result["ocrFile"].is_null());
  EXPECT_EQ(result["width"], 640);
  EXPECT_TRUE(state.mapping.haveShot);
}

}  // namespace
}  // namespace zandrel
