#include "platform/sim/sim_desktop.h"

#include <gtest/gtest.h>

namespace zandrel::sim {
namespace {

struct SimDesktopTest : testing::Test {
  SimDesktop desktop;
  Accessibility& ax = desktop.accessibility;
  NodePtr window;
  NodePtr box = textBox("To", "hi");

  void SetUp() override {
    desktop.apps.add(10, "Mail");
    window = desktop.apps.openWindow(10, "Inbox", {0, 0, 800, 600});
    window->add(group({box, button("Send")}));
  }
};

TEST_F(SimDesktopTest, AHungAppCostsTheWholeTimeOutPerRequest) {
  desktop.apps.find(10)->hung = true;
  ax.setRequestTimeout(2.0);
  EXPECT_EQ(ax.read(elementOf(box), "AXValue").index(), 0u);
  EXPECT_FALSE(ax.perform(elementOf(window), "AXRaise"));
  EXPECT_EQ(desktop.clock.nowMs(), 4000);
}

TEST_F(SimDesktopTest, GoneElementsAndFailingAttributesAnswerNothing) {
  Element send = elementOf(window->children[0]->children[1]);
  EXPECT_TRUE(ax.perform(send, "AXPress"));
  box->fail("AXValue");
  EXPECT_EQ(ax.read(elementOf(box), "AXValue").index(), 0u);
  EXPECT_FALSE(ax.write(elementOf(box), "AXValue", std::string("x")));
  desktop.apps.closeWindow(window->window);
  EXPECT_FALSE(ax.perform(send, "AXPress"));
  EXPECT_EQ(ax.pidOf(send), 0);
  EXPECT_TRUE(desktop.windows.entries.empty());
}

TEST_F(SimDesktopTest, TypingLandsOnlyInAFocusedEnabledBoxOfTheFrontApp) {
  EXPECT_FALSE(desktop.accessibility.typeIntoFocused("x"));  // nobody in front
  desktop.apps.setFront(10);
  EXPECT_FALSE(desktop.accessibility.typeIntoFocused("x"));  // no focus
  EXPECT_TRUE(ax.write(elementOf(box), "AXFocused", true));
  EXPECT_TRUE(desktop.accessibility.typeIntoFocused(" there"));
  EXPECT_EQ(std::get<std::string>(ax.read(elementOf(box), "AXValue")), "hi there");
  EXPECT_TRUE(ax.settable(elementOf(box), "AXValue"));
  box->disable();
  EXPECT_FALSE(ax.settable(elementOf(box), "AXValue"));
  EXPECT_FALSE(desktop.accessibility.typeIntoFocused("!"));
  EXPECT_FALSE(ax.write(elementOf(window->children[0]->children[1]), "AXFocused", true));  // buttons take no focus here
}

TEST_F(SimDesktopTest, ActivationBehaviours) {
  desktop.apps.add(20, "Notes");
  desktop.apps.openWindow(20, "List", {0, 0, 800, 600});
  desktop.apps.setFront(20);
  desktop.apps.find(10)->activation = SimApp::Activation::late;
  desktop.apps.find(10)->activationDelayMs = 100;
  desktop.apps.activate(10);
  EXPECT_EQ(desktop.apps.frontmostPid(), 20);
  desktop.clock.advance(100);
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
  EXPECT_EQ(desktop.windows.entries.front().ownerPid, 10);
  desktop.apps.find(20)->activation = SimApp::Activation::refuses;
  desktop.apps.activate(20);
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
  EXPECT_EQ(desktop.apps.find(20)->activations, 1);
}

TEST_F(SimDesktopTest, HiddenAndMinimisedWindowsAreOffTheListAndActivationNeedsANormalWindow) {
  desktop.apps.add(20, "Notes");
  uint32_t list = desktop.windows.open(20, "Notes", "List", {0, 0, 400, 300});
  uint32_t hidden = desktop.windows.open(20, "Notes", "Tool", {0, 0, 100, 100});
  desktop.windows.minimise(list);
  desktop.windows.hide(hidden);
  EXPECT_EQ(desktop.windows.onScreenWindows()->size(), 1u);  // Mail's window only

  desktop.apps.add(30, "Daemon");  // no window at all
  desktop.apps.activate(30);
  EXPECT_NE(desktop.apps.frontmostPid(), 30);

  desktop.apps.activate(20);  // brings the minimised window back, never the hidden one
  EXPECT_EQ(desktop.apps.frontmostPid(), 20);
  std::vector<WindowEntry> shown = *desktop.windows.onScreenWindows();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.front().number, list);

  desktop.windows.hide(list);
  desktop.apps.setFront(10);
  desktop.apps.activate(20);
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
}

TEST_F(SimDesktopTest, AClickRaisesAndFocusesTheWindowUnderIt) {
  desktop.apps.add(20, "Notes");
  desktop.apps.openWindow(20, "Draft", {400, 300, 600, 400});
  desktop.apps.setFront(20);
  uint32_t inbox = *desktop.windows.entries.back().number;
  // Inside the inbox only: the press raises it; a move alone or a press on bare desktop changes nothing.
  desktop.events.post(MouseEvent{MouseAction::Move, {100, 100}});
  EXPECT_EQ(desktop.apps.frontmostPid(), 20);
  desktop.events.post(MouseEvent{MouseAction::Down, {100, 100}});
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
  EXPECT_EQ(desktop.windows.entries.front().number, inbox);
  desktop.events.post(MouseEvent{MouseAction::Down, {1200, 900}});
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
  // The overlap belongs to the window in front.
  desktop.events.post(MouseEvent{MouseAction::Down, {500, 400}});
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
  desktop.events.post(MouseEvent{MouseAction::Down, {900, 650}});
  EXPECT_EQ(desktop.apps.frontmostPid(), 20);
}

TEST_F(SimDesktopTest, ATypedCharactersKeyUpIsNeverRefused) {
  desktop.events.refuseWhen([](const InputEvent&) { return true; });
  EXPECT_FALSE(desktop.events.post(TextEvent{"a", true}));
  EXPECT_FALSE(desktop.events.post(KeyEvent{Key::A, false, {}}));
  EXPECT_TRUE(desktop.events.post(TextEvent{"a", false}));
  EXPECT_EQ(desktop.events.transcript(), std::vector<std::string>{"0 text-up \"a\""});
}

}  // namespace
}  // namespace zandrel::sim
