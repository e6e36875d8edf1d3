#include "desk/controls/element_actions.h"

#include "desk/controls/controls_test_scene.h"

namespace zandrel {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kNotInFront =
    "Could not bring that app to the front, so typing could go to the wrong window. Click on it first.";

struct ElementActionsTest : ControlsTest {
  ElementActionsTest() {
    mailWindow->add(send)->add(label)->add(sizeless)->add(hidden);
    // Ids are registered while Mail is still in front; the switch to Notes then changes just what
    // bringToFront has to do.
    tree();
    desktop.apps.setFront(kNotes);
  }
  // The odd height makes the centre 110 + 10.5 = 120.5, which would expose any rounding.
  sim::NodePtr send = sim::button("Send")->frame({120, 110, 60, 21});
  sim::NodePtr label = sim::staticText("Subject")->frame({200, 110, 80, 20});
  // A position without a size does not make a frame, so there is no centre to click.
  sim::NodePtr sizeless = sim::node("AXStaticText", "Sizeless")->set("AXPosition", Point{10, 10});
  sim::NodePtr hidden = sim::button("Hidden")->frame({300, 110, 60, 20})->hide();
};

TEST_F(ElementActionsTest, PressBringsTheAppForwardAndMovesNoPointer) {
  EXPECT_EQ(run(clickElementTool, {{"id", idOf(send)}}), (Json{{"ok", true}}));
  EXPECT_EQ(send->presses, 1);
  EXPECT_EQ(mailWindow->raises, 1);
  EXPECT_EQ(desktop.apps.frontmostPid(), kMail);
  EXPECT_EQ(desktop.apps.find(kMail)->mainWindow.lock(), mailWindow);
  EXPECT_TRUE(desktop.events.log().empty());
  EXPECT_EQ(desktop.clock.nowMs(), 60);
}

// The centre is in screen points, halves kept: the mouse goes where the control is.
TEST_F(ElementActionsTest, MouseClicksAtTheCentreWhenAskedOrWhenThePressIsRefused) {
  struct Case {
    Json args;
    sim::NodePtr target;
    std::string at;
  };
  const Case cases[] = {
      {{{"useMouse", true}}, send, "150,120.5"},
      {{{"useMouse", "1"}}, send, "150,120.5"},
      {Json::object(), label, "240,120"},
  };
  for (const Case& c : cases) {
    desktop.events.clearLog();
    int64_t start = desktop.clock.nowMs();
    Json args = c.args;
    args["id"] = idOf(c.target);
    run(clickElementTool, args);
    EXPECT_EQ(desktop.events.transcript(),
              (Lines{std::to_string(start + 60) + " move " + c.at, std::to_string(start + 90) + " left-down " + c.at,
                     std::to_string(start + 110) + " left-up " + c.at}))
        << args.dump();
  }
  EXPECT_EQ(send->presses, 0);
  EXPECT_TRUE(state.heldButtons.empty());
}

TEST_F(ElementActionsTest, RefusedPressWithoutAFrameFails) {
  tree();
  state.elements[90] = sim::elementOf(sizeless);
  state.elements[91] = sim::elementOf(hidden);
  for (int64_t id : {90, 91}) {
    EXPECT_EQ(failure(clickElementTool, {{"id", id}}), "That element has no position on screen");
  }
  EXPECT_EQ(hidden->presses, 0);  // hidden controls refuse the press too
  EXPECT_TRUE(desktop.events.log().empty());
}

TEST_F(ElementActionsTest, AnAppThatNeverComesForwardIsNotClicked) {
  desktop.apps.find(kMail)->activation = sim::SimApp::Activation::refuses;
  EXPECT_EQ(failure(clickElementTool, {{"id", idOf(send)}}), kNotInFront);
  EXPECT_EQ(desktop.clock.nowMs(), 600);
  EXPECT_EQ(send->presses, 0);
  EXPECT_TRUE(desktop.events.log().empty());
}

TEST_F(ElementActionsTest, AnAppThatComesForwardLateIsWaitedFor) {
  sim::SimApp& mail = *desktop.apps.find(kMail);
  mail.activation = sim::SimApp::Activation::late;
  mail.activationDelayMs = 500;
  run(clickElementTool, {{"id", idOf(send)}});
  EXPECT_EQ(desktop.clock.nowMs(), 540);
  EXPECT_EQ(send->presses, 1);
}

TEST_F(ElementActionsTest, AClosedWindowsControlFailsTheFrontWait) {
  int64_t id = idOf(send);
  desktop.apps.closeWindow(mailWindow->window);
  EXPECT_EQ(failure(clickElementTool, {{"id", id}}), kNotInFront);
  EXPECT_EQ(send->presses, 0);
}

}  // namespace
}  // namespace zandrel
