/*
 * Checks how a listed window is matched to its accessibility element, and how focusing it
 * succeeds, is waited for or is refused. The fixture sets up a display and two apps, and the tests
 * open windows, choose the front app and set how app 10 reacts to activation. The simulated clock
 * records each pause, so the number of polls can be checked exactly.
 */
#include "desk/windows/window_focus.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using sim::NodePtr;

struct WindowFocusTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  Platform& platform = desktop.platform();

  void SetUp() override {
    desktop.displays.add({0, 0, 1366, 768});
    desktop.apps.add(10, "Mail");
    desktop.apps.add(20, "Notes");
  }
  // Takes the window from the real listing, so tests pass what topWindows yields. A window that is
  // closed or filtered out throws and ends the test.
  WindowInfo listed(uint32_t number) {
    for (const WindowInfo& w : topWindows(platform)) {
      if (w.id == number) return w;
    }
    throw std::runtime_error("not listed");
  }
};

TEST_F(WindowFocusTest, AxWindowByTitleThenPositionThenFirst) {
  NodePtr first = desktop.apps.openWindow(10, "Drafts", {0, 0, 500, 400});
  NodePtr inbox = desktop.apps.openWindow(10, "Inbox", {100, 50, 500, 400});
  NodePtr twin = desktop.apps.openWindow(10, "Inbox", {300, 50, 500, 400});
  // Title comes before position: twin's own frame fits exactly, yet inbox is returned.
  EXPECT_EQ(sim::nodeOf(axWindowFor(state, platform, listed(twin->window))), inbox);  // same title: the first

  // The window server withholds the title: found by position, within 4 points only.
  WindowInfo untitled{999, "", "Mail", 10, {100, 50, 500, 400}};
  inbox->set("AXPosition", Point{102, 50});
  EXPECT_EQ(sim::nodeOf(axWindowFor(state, platform, untitled)), inbox);
  // 104 is exactly 4 points from the listed 100, which is already too far, while twin at 53.9 is
  // 3.9 from 50 and matches.
  inbox->set("AXPosition", Point{104, 50});
  twin->set("AXPosition", Point{100, 53.9});
  EXPECT_EQ(sim::nodeOf(axWindowFor(state, platform, untitled)), twin);
  // Without a size twin has no frame to compare, so no window matches and the app's first one is
  // used.
  twin->fail("AXSize");
  EXPECT_EQ(sim::nodeOf(axWindowFor(state, platform, untitled)), first);

  // No app has pid 77, so there are no windows to fall back on and the result is null.
  WindowInfo noApp{998, "x", "Ghost", 77, {0, 0, 500, 400}};
  EXPECT_EQ(axWindowFor(state, platform, noApp), nullptr);
}

TEST_F(WindowFocusTest, AlreadyFrontSucceedsAtTheFirstCheck) {
  uint32_t inbox = desktop.apps.openWindow(10, "Inbox", {100, 50, 500, 400})->window;
  desktop.apps.setFront(10);
  Json result = focusWindow(state, platform, {{"title", "Inbox"}});
  EXPECT_EQ(result["handle"], inbox);
  EXPECT_EQ(result["focused"], true);
  EXPECT_EQ(result["focusedNow"], true);
  EXPECT_FALSE(result.contains("note"));
  EXPECT_EQ(desktop.clock.sleeps(), (std::vector<int64_t>{60}));
}

TEST_F(WindowFocusTest, RaisesFocusesAndActivates) {
  NodePtr inbox = desktop.apps.openWindow(10, "Inbox", {100, 50, 500, 400});
  NodePtr drafts = desktop.apps.openWindow(10, "Drafts", {120, 70, 500, 400});
  desktop.apps.openWindow(20, "List", {0, 0, 500, 400});
  desktop.apps.setFront(20);
  EXPECT_TRUE(forceForeground(state, platform, listed(inbox->window)));
  // The raise has to lift inbox above both the other app's window and Drafts, which was opened
  // after it.
  EXPECT_EQ(topWindows(platform).front().id, inbox->window);
  EXPECT_EQ(inbox->raises, 1);
  // The main window and the focused element come from two separate writes, so each is checked.
  EXPECT_EQ(desktop.apps.find(10)->mainWindow.lock(), inbox);
  EXPECT_EQ(desktop.apps.find(10)->focused.lock(), inbox);
  EXPECT_EQ(drafts->raises, 0);
}

TEST_F(WindowFocusTest, LateActivationIsWaitedFor) {
  NodePtr inbox = desktop.apps.openWindow(10, "Inbox", {100, 50, 500, 400});
  desktop.apps.setFront(20);
  desktop.apps.find(10)->activation = sim::SimApp::Activation::late;
  desktop.apps.find(10)->activationDelayMs = 250;
  EXPECT_TRUE(forceForeground(state, platform, listed(inbox->window)));
  // The checks at 60, 120, 180 and 240 ms come before the 250 ms delay is over; the fifth, at 300
  // ms, succeeds.
  EXPECT_EQ(desktop.clock.sleeps(), (std::vector<int64_t>{60, 60, 60, 60, 60}));
}

TEST_F(WindowFocusTest, RefusedAfterTenChecksWithTheNote) {
  NodePtr inbox = desktop.apps.openWindow(10, "Inbox", {100, 50, 500, 400});
  desktop.apps.setFront(20);
  desktop.apps.find(10)->activation = sim::SimApp::Activation::refuses;
  Json result = focusWindow(state, platform, {{"handle", inbox->window}});
  EXPECT_EQ(result["focused"], false);
  EXPECT_EQ(result["focusedNow"], false);
  EXPECT_EQ(result["note"],
            "macOS refused to bring it to the front. Click on the window (take a screenshot to find it) and try "
            "again.");
  // Ten pauses and no eleventh: the last look at the focus follows without another wait.
  EXPECT_EQ(desktop.clock.sleeps(), std::vector<int64_t>(10, 60));
  // The ten keys of the window dictionary plus "focusedNow" and "note".
  EXPECT_EQ(result.size(), 12u);
}

TEST_F(WindowFocusTest, WithoutAccessibilityOnlyActivationIsTried) {
  NodePtr inbox = desktop.apps.openWindow(10, "Inbox", {100, 50, 500, 400});
  desktop.apps.setFront(20);
  // The app now offers no window element, so nothing is raised and success rests on the single
  // activation.
  desktop.apps.find(10)->accessible = false;
  EXPECT_TRUE(forceForeground(state, platform, listed(inbox->window)));
  EXPECT_EQ(inbox->raises, 0);
  EXPECT_EQ(desktop.apps.find(10)->activations, 1);
}

TEST_F(WindowFocusTest, StaleHandleChangesNothing) {
  NodePtr inbox = desktop.apps.openWindow(10, "Inbox", {100, 50, 500, 400});
  uint32_t gone = inbox->window;
  desktop.apps.closeWindow(gone);
  // The lookup throws before forceForeground runs, which is why there is neither an activation nor
  // a pause.
  EXPECT_THROW(focusWindow(state, platform, {{"handle", gone}}), TargetError);
  EXPECT_EQ(desktop.apps.find(10)->activations, 0);
  EXPECT_TRUE(desktop.clock.sleeps().empty());
}

}  // namespace
}  // namespace zandrel
