/*
 * Checks the focus queries against two simulated apps, of which Mail (pid 10) has a window and
 * starts in front. The tests move the front app, make reads fail or break a parent link, and then
 * ask again through the same platform reference.
 */
#include "desk/windows/focus.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

struct FocusQueriesTest : testing::Test {
  sim::SimDesktop desktop;
  Platform& platform = desktop.platform();
  sim::NodePtr window;

  void SetUp() override {
    desktop.apps.add(10, "Mail");
    desktop.apps.add(20, "Notes");
    window = desktop.apps.openWindow(10, "Inbox", {0, 0, 800, 600});
    desktop.apps.setFront(10);
  }
};

TEST_F(FocusQueriesTest, FrontPidPrefersTheFocusedApplicationAndFallsBackToTheWorkspace) {
  EXPECT_EQ(frontPid(platform), 10);
  // With the focus reads failing, the pid has to come from the workspace; two lines on, an app
  // without accessibility leads to the same fallback.
  desktop.accessibility.focusReadsFail = true;
  EXPECT_EQ(frontPid(platform), 10);
  desktop.apps.find(10)->accessible = false;
  desktop.accessibility.focusReadsFail = false;
  EXPECT_EQ(frontPid(platform), 10);
  desktop.apps.quit(10);
  // Notes is still running, but nothing has brought it to the front.
  EXPECT_EQ(frontPid(platform), 0);
}

TEST_F(FocusQueriesTest, FocusedControlFollowsTheFrontApplication) {
  sim::NodePtr box = sim::textBox("To");
  window->add(box);
  // An app in front is not enough; no control has been focused yet.
  EXPECT_EQ(focusedControl(platform), nullptr);
  desktop.apps.focus(box);
  Element focused = focusedControl(platform);
  EXPECT_TRUE(sameControl(focused, sim::elementOf(box)));
  desktop.apps.setFront(20);
  EXPECT_EQ(focusedControl(platform), nullptr);
  desktop.apps.setFront(10);
  // Mail is in front again, so the null result comes from the failing read and not from Notes.
  desktop.accessibility.focusReadsFail = true;
  EXPECT_EQ(focusedControl(platform), nullptr);
}

TEST_F(FocusQueriesTest, SameControlNeedsBothSides) {
  Element a = sim::elementOf(window);
  EXPECT_TRUE(sameControl(a, sim::elementOf(window)));
  EXPECT_FALSE(sameControl(a, nullptr));
  EXPECT_FALSE(sameControl(nullptr, a));
  // Two absent elements do not match, so "no focus" twice never counts as the same control.
  EXPECT_FALSE(sameControl(nullptr, nullptr));
  EXPECT_FALSE(sameControl(a, sim::elementOf(sim::button("x"))));
}

TEST_F(FocusQueriesTest, IsInsideLooksEightAncestorsUp) {
  sim::NodePtr editor = sim::textArea("Body");
  // Seven groups put the window eight levels above the editor, eight groups nine levels.
  window->add(sim::nested(7, editor));
  EXPECT_TRUE(isInside(platform, sim::elementOf(editor), sim::elementOf(window)));
  sim::NodePtr deeper = sim::textArea("Deeper");
  window->add(sim::nested(8, deeper));
  EXPECT_FALSE(isInside(platform, sim::elementOf(deeper), sim::elementOf(window)));
  EXPECT_FALSE(isInside(platform, sim::elementOf(editor), sim::elementOf(editor)));
  EXPECT_TRUE(isInside(platform, sim::elementOf(editor), sim::elementOf(editor->parent.lock())));
  // A parent that cannot be read ends the climb.
  editor->parent.lock()->fail("AXParent");
  // The first step still reaches the parent group; reading that group's own parent fails, so the
  // window is not found although it is within eight levels.
  EXPECT_FALSE(isInside(platform, sim::elementOf(editor), sim::elementOf(window)));
  EXPECT_FALSE(isInside(platform, nullptr, sim::elementOf(window)));
}

}  // namespace
}  // namespace zandrel
