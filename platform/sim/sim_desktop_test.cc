/*
 * Checks the simulated desktop itself, so that tests built on it can rely on how it answers. The
 * fixture gives every test a Mail app with pid 10 whose Inbox window holds a text box and a Send
 * button, with no app in front and nothing focused. Requests go through the accessibility part,
 * input is posted as events or typed straight into the focused box, and time is the virtual
 * clock's.
 */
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
    // The group is children[0] of the window, with the box at 0 and Send at 1 inside it; tests
    // below index into this order.
    window->add(group({box, button("Send")}));
  }
};

TEST_F(SimDesktopTest, AHungAppCostsTheWholeTimeOutPerRequest) {
  desktop.apps.find(10)->hung = true;
  ax.setRequestTimeout(2.0);
  // Index 0 is the variant's first alternative, which is how a read without an answer shows up.
  EXPECT_EQ(ax.read(elementOf(box), "AXValue").index(), 0u);
  EXPECT_FALSE(ax.perform(elementOf(window), "AXRaise"));
  // Two requests, the read and the perform, wait 2.0 s each: 2 * 2000 = 4000 ms.
  EXPECT_EQ(desktop.clock.nowMs(), 4000);
}

TEST_F(SimDesktopTest, GoneElementsAndFailingAttributesAnswerNothing) {
  Element send = elementOf(window->children[0]->children[1]);
  EXPECT_TRUE(ax.perform(send, "AXPress"));
  box->fail("AXValue");
  EXPECT_EQ(ax.read(elementOf(box), "AXValue").index(), 0u);
  EXPECT_FALSE(ax.write(elementOf(box), "AXValue", std::string("x")));
  // The handle in send outlives its window: the press that worked before now fails, and its pid
  // reads 0.
  desktop.apps.closeWindow(window->window);
  EXPECT_FALSE(ax.perform(send, "AXPress"));
  EXPECT_EQ(ax.pidOf(send), 0);
  EXPECT_TRUE(desktop.windows.entries.empty());
}

TEST_F(SimDesktopTest, TypingLandsOnlyInAFocusedEnabledBoxOfTheFrontApp) {
  // The conditions are met one after another, and typing fails until there is both a front app and
  // a focused box.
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
  // With a delay of 100 ms, activate returns while Notes is still in front; Mail takes over when
  // the clock reaches 100.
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
  // A refused activation still counts, so a test can tell an attempt from none.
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

  // Now both Notes windows are hidden, so activating it has nothing to bring back and Mail stays
  // in front.
  desktop.windows.hide(list);
  desktop.apps.setFront(10);
  desktop.apps.activate(20);
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
}

TEST_F(SimDesktopTest, AClickRaisesAndFocusesTheWindowUnderIt) {
  desktop.apps.add(20, "Notes");
  desktop.apps.openWindow(20, "Draft", {400, 300, 600, 400});
  desktop.apps.setFront(20);
  // Entries run from front to back and Notes is in front, so the last one is the inbox. Its number
  // is kept because the click below reorders the list.
  uint32_t inbox = *desktop.windows.entries.back().number;
  // Inside the inbox only: the press raises it; a move alone or a press on bare desktop changes nothing.
  desktop.events.post(MouseEvent{MouseAction::Move, {100, 100}});
  EXPECT_EQ(desktop.apps.frontmostPid(), 20);
  desktop.events.post(MouseEvent{MouseAction::Down, {100, 100}});
  EXPECT_EQ(desktop.apps.frontmostPid(), 10);
  EXPECT_EQ(desktop.windows.entries.front().number, inbox);
  // The inbox spans 0 to 800 by 0 to 600 and the draft 400 to 1000 by 300 to 700, so this point
  // lies outside both.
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
  // Refused events leave no log line and the clock has not moved, so only the key-up shows, at
  // time 0.
  EXPECT_EQ(desktop.events.transcript(), std::vector<std::string>{"0 text-up \"a\""});
}

TEST_F(SimDesktopTest, HiddenControlsHaveNoPositionAndRefusePressAndFocus) {
  // Both controls get a frame first, so the missing position and size come from hiding, not from
  // never having been placed.
  NodePtr hidden = button("Later")->frame({10, 10, 50, 20})->hide();
  NodePtr hiddenBox = textBox("Code")->frame({10, 40, 50, 20})->hide();
  window->add(hidden)->add(hiddenBox);
  EXPECT_EQ(ax.read(elementOf(hidden), "AXPosition").index(), 0u);
  EXPECT_EQ(ax.read(elementOf(hidden), "AXSize").index(), 0u);
  EXPECT_FALSE(ax.perform(elementOf(hidden), "AXPress"));
  EXPECT_FALSE(ax.write(elementOf(hiddenBox), "AXFocused", true));
  EXPECT_EQ(hidden->presses, 0);
}

TEST_F(SimDesktopTest, ValuesThatCannotBeSetReadOrThatAreIgnored) {
  desktop.apps.setFront(10);
  NodePtr password = secureField("Password");
  NodePtr locked = textBox("Code", "1")->lockValue();
  NodePtr stubborn = textBox("Name", "old")->swallowValueWrites();
  window->add(password)->add(locked)->add(stubborn);
  for (const NodePtr& field : {password, locked}) {
    EXPECT_FALSE(ax.settable(elementOf(field), "AXValue"));
    EXPECT_FALSE(ax.write(elementOf(field), "AXValue", std::string("x")));
    ax.write(elementOf(field), "AXFocused", true);
    EXPECT_TRUE(desktop.accessibility.typeIntoFocused("2"));  // the keyboard still reaches it
  }
  EXPECT_EQ(ax.read(elementOf(password), "AXValue").index(), 0u);
  // The typed 2 is appended to the initial 1, although the direct write of x was refused.
  EXPECT_EQ(std::get<std::string>(ax.read(elementOf(locked), "AXValue")), "12");
  // The write reports success yet the old value stays, so only reading back reveals it.
  EXPECT_TRUE(ax.write(elementOf(stubborn), "AXValue", std::string("new")));
  EXPECT_EQ(std::get<std::string>(ax.read(elementOf(stubborn), "AXValue")), "old");
}

TEST_F(SimDesktopTest, SelectAllThenDeleteOrTypeReplacesTheValue) {
  desktop.apps.setFront(10);
  ax.write(elementOf(box), "AXFocused", true);
  EXPECT_FALSE(desktop.accessibility.deleteInFocused());  // nothing selected: the caret is at the end
  EXPECT_TRUE(desktop.accessibility.selectAllInFocused());
  EXPECT_TRUE(desktop.accessibility.typeIntoFocused("yo"));
  EXPECT_EQ(std::get<std::string>(ax.read(elementOf(box), "AXValue")), "yo");
  // The same through posted keys: the keyboard part turns Command+A into select all and
  // ForwardDelete into a deletion, which empties the box.
  desktop.events.post(KeyEvent{Key::A, true, Modifiers{Modifier::Command}});
  desktop.events.post(KeyEvent{Key::ForwardDelete, true, {}});
  EXPECT_EQ(std::get<std::string>(ax.read(elementOf(box), "AXValue")), "");
}

TEST_F(SimDesktopTest, AControlCanRefuseThePress) {
  NodePtr send = window->children[0]->children[1];
  send->refusePress();
  EXPECT_FALSE(ax.perform(elementOf(send), "AXPress"));
  EXPECT_EQ(send->presses, 0);
}

}  // namespace
}  // namespace zandrel::sim
