#include "desk/input/mouse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desk/base/done.h"
#include "desk/base/target_error.h"
#include "desk/base/tool_handler.h"
#include "desk/input/input_tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

// A main display of 1366 × 768 points, so the default mapping is one image pixel to one point.
struct MouseTest : testing::Test {
  MouseTest() {
    desktop.displays.add({0, 0, 1366, 768});
    desktop.events.setPointer({7, 9});
  }
  Json run(ToolHandler tool, const Json& args) { return tool(state, desktop.platform(), args); }
  std::string failure(ToolHandler tool, const Json& args) {
    try {
      run(tool, args);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
  Lines events() const { return desktop.events.transcript(); }

  sim::SimDesktop desktop;
  DeskState state;
};

// Unlike key names, button names are not lower-cased, so "RIGHT" means left.
TEST_F(MouseTest, ButtonNamesAreExactAndAnythingElseIsLeft) {
  EXPECT_EQ(buttonNamed("right"), Button::Right);
  EXPECT_EQ(buttonNamed("middle"), Button::Middle);
  for (const char* name : {"left", "RIGHT", "Right", "", "Middle"}) EXPECT_EQ(buttonNamed(name), Button::Left) << name;
}

TEST_F(MouseTest, DoubleClickAtAPlaceWithItsTimes) {
  EXPECT_EQ(run(doubleClickTool, {{"x", 100}, {"y", 50}, {"button", "right"}, {"clicks", 5}}), done());
  EXPECT_EQ(events(), (Lines{"0 move 100,50", "30 left-down 100,50", "58 left-up 100,50",
                             "138 left-down 100,50 click 2", "166 left-up 100,50 click 2"}));
  EXPECT_EQ(desktop.clock.nowMs(), 246);
  EXPECT_TRUE(state.heldButtons.empty());
}

TEST_F(MouseTest, ClickCountsAndClickStates) {
  struct Case {
    Json args;
    Lines expected;
  };
  Case cases[] = {
      {{{"clicks", 0}}, {"0 left-down 7,9", "28 left-up 7,9"}},
      {{{"clicks", "1"}}, {"0 left-down 7,9", "28 left-up 7,9"}},
      {{{"clicks", 3}, {"button", "middle"}},
       {"0 other-down 7,9", "28 other-up 7,9", "108 other-down 7,9 click 2", "136 other-up 7,9 click 2",
        "216 other-down 7,9 click 3", "244 other-up 7,9 click 3"}},
      // Only one of the coordinates: the click happens where the pointer is, with no move.
      {{{"x", 300}}, {"0 left-down 7,9", "28 left-up 7,9"}},
      {{{"button", "RIGHT"}, {"x", 10}, {"y", 20}}, {"0 move 10,20", "30 left-down 10,20", "58 left-up 10,20"}},
  };
  for (const Case& c : cases) {
    sim::SimDesktop scene;
    scene.displays.add({0, 0, 1366, 768});
    scene.events.setPointer({7, 9});
    DeskState fresh;
    clickTool(fresh, scene.platform(), c.args);
    EXPECT_EQ(scene.events.transcript(), c.expected) << c.args;
  }
}

TEST_F(MouseTest, RightClickIgnoresTheButtonArgument) {
  run(rightClickTool, {{"button", "left"}, {"clicks", 3}});
  EXPECT_EQ(events(), (Lines{"0 right-down 7,9", "28 right-up 7,9"}));
}

TEST_F(MouseTest, BadArgumentsFailBeforeAnyEvent) {
  EXPECT_EQ(failure(clickTool, {{"clicks", 11}}), "\"clicks\" must be a number from 0 to 10 (got 11.0)");
  EXPECT_EQ(failure(clickTool, {{"x", "left"}, {"y", 3}}), "Missing \"x\"");
  EXPECT_EQ(failure(moveTool, {{"x", 5}}), "Missing \"y\"");
  EXPECT_EQ(failure(dragTool, {{"x", 1}, {"y", 2}, {"toY", 3}}), "Missing \"x2\"");
  EXPECT_EQ(failure(dragTool, {{"x", 1}, {"y", 2}, {"toX", 3}}), "Missing \"y2\"");
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(desktop.events.pointer(), (Point{7, 9}));
}

TEST_F(MouseTest, MoveTakesNumericStringsAndDoesNotPause) {
  run(moveTool, {{"x", "100"}, {"y", 50}});
  EXPECT_EQ(events(), Lines{"0 move 100,50"});
  EXPECT_EQ(desktop.clock.nowMs(), 0);
  EXPECT_EQ(run(cursorPositionTool, Json::object()), (Json{{"x", 100}, {"y", 50}}));
}

TEST_F(MouseTest, CursorPositionBeforeAnyScreenshotUsesTheDefaultMapping) {
  sim::SimDesktop scene;
  scene.displays.add({0, 0, 1920, 1080});
  scene.events.setPointer({960, 540});
  DeskState fresh;
  EXPECT_EQ(cursorPositionTool(fresh, scene.platform(), {}), (Json{{"x", 683}, {"y", 384}}));
  scene.events.hidePointer();
  EXPECT_EQ(cursorPositionTool(fresh, scene.platform(), {}), (Json{{"x", 0}, {"y", 0}}));
}

TEST_F(MouseTest, AFailedReleaseLeavesTheButtonHeld) {
  desktop.events.refuseWhen([](const InputEvent& e) {
    const auto* m = std::get_if<MouseEvent>(&e);
    return m && m->action == MouseAction::Up && m->button == Button::Right;
  });
  EXPECT_EQ(failure(clickTool, {{"button", "right"}}), "Could not create a mouse event");
  EXPECT_THAT(state.heldButtons, ElementsAre("right"));
  EXPECT_EQ(events(), Lines{"0 right-down 7,9"});
}

TEST_F(MouseTest, DragStepsEvenlyWithItsPauses) {
  run(dragTool, {{"x", 0}, {"y", 0}, {"toX", 100}, {"x2", 999}, {"y2", 40}});
  Lines expected{"0 move 0,0", "40 left-down 0,0"};
  for (int i = 1; i <= 20; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%d left-drag %g,%g", 40 + 15 * (i - 1), 5.0 * i, 2.0 * i);
    expected.push_back(line);
  }
  expected.push_back("390 left-up 100,40");
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(desktop.clock.nowMs(), 490);
  EXPECT_TRUE(state.heldButtons.empty());
}

TEST_F(MouseTest, AFailedDragStepStillLetsGoAtTheEnd) {
  int drags = 0;
  desktop.events.refuseWhen([&](const InputEvent& e) {
    const auto* m = std::get_if<MouseEvent>(&e);
    return m && m->action == MouseAction::Drag && ++drags == 3;
  });
  EXPECT_EQ(failure(dragTool, {{"x", 0}, {"y", 0}, {"x2", 100}, {"y2", 40}}), "Could not create a mouse event");
  EXPECT_EQ(events(), (Lines{"0 move 0,0", "40 left-down 0,0", "40 left-drag 5,2", "55 left-drag 10,4",
                             "70 left-up 100,40"}));
  EXPECT_TRUE(state.heldButtons.empty());
}

TEST_F(MouseTest, ScrollAmounts) {
  struct Case {
    Json args;
    std::string expected;
  };
  Case cases[] = {
      {Json::object(), "scroll -5,0"},
      {{{"dy", 300}}, "scroll -3,0"},
      {{{"dy", 41}}, "scroll 0,0"},
      {{{"dy", 40}}, "scroll -40,0"},
      {{{"dy", 50000}}, "scroll -200,0"},
      {{{"dy", -50000}}, "scroll 200,0"},
      {{{"dx", 2.5}}, "scroll 0,-3"},
      {{{"dx", -2.5}}, "scroll 0,3"},
      {{{"direction", "UP"}, {"amount", -3}}, "scroll 3,0"},
      {{{"direction", "left"}, {"notches", 2}}, "scroll 0,2"},
      {{{"direction", "Right"}, {"steps", 4}}, "scroll 0,-4"},
      {{{"direction", "sideways"}}, "scroll -5,0"},
      {{{"dy", 2}, {"direction", "left"}}, "scroll -2,0"},
      {{{"deltaY", nullptr}, {"scroll_y", 4}}, "scroll -4,0"},
      {{{"dy", 0}, {"amount", 7}, {"clicks", 1}}, "scroll -7,0"},
      {{{"dy", "nan"}}, "scroll 0,0"},
  };
  for (const Case& c : cases) {
    sim::SimDesktop scene;
    DeskState fresh;
    scrollTool(fresh, scene.platform(), c.args);
    // With no position and no front window the scroll happens at the pointer, after the pause.
    EXPECT_EQ(scene.events.transcript(), Lines{"30 " + c.expected}) << c.args;
  }
}

TEST_F(MouseTest, ScrollWithoutAPlaceGoesToTheFrontWindowsCentre) {
  desktop.apps.add(42, "Reader");
  desktop.apps.openWindow(42, "Book", {100, 100, 400, 301});
  desktop.apps.setFront(42);
  run(scrollTool, {{"x", 5}, {"dy", 1}});
  EXPECT_EQ(events(), (Lines{"0 move 300,250.5", "30 scroll -1,0"}));
}

TEST_F(MouseTest, ScrollAtAPlaceMovesFirstAndReadsAmountsAfterTheMove) {
  run(scrollTool, {{"x", 10}, {"y", 20}, {"dy", -1}});
  EXPECT_EQ(events(), (Lines{"0 move 10,20", "30 scroll 1,0"}));
  desktop.events.clearLog();
  EXPECT_EQ(failure(scrollTool, {{"x", 10}, {"y", 20}, {"dy", "much"}}), "Missing \"dy\"");
  EXPECT_EQ(events(), Lines{"30 move 10,20"});
  desktop.events.refuseWhen([](const InputEvent& e) { return std::holds_alternative<ScrollEvent>(e); });
  EXPECT_EQ(failure(scrollTool, {}), "Could not create a scroll event");
}

}  // namespace
}  // namespace zandrel
