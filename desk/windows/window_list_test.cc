/*
 * Checks which window entries are listed, in what order, how they are described, and which one
 * counts as the front window. Some tests feed raw entries or windows straight to the simulated
 * window server, while the front-window tests open them through simulated apps so that focus and
 * stacking can differ. The fixture's display gives the mapping something to work with before any
 * capture.
 */
#include "desk/windows/window_list.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

struct WindowListTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  Platform& platform = desktop.platform();

  void SetUp() override { desktop.displays.add({0, 0, 1366, 768}); }

  // Keeps the order of the listing, so comparing the ids checks the stacking as well as the
  // membership.
  std::vector<uint32_t> listedIds() {
    std::vector<uint32_t> ids;
    for (const WindowInfo& w : topWindows(platform)) ids.push_back(w.id);
    return ids;
  }
};

TEST_F(WindowListTest, FiltersInOrder) {
  struct Case {
    const char* what;
    WindowEntry entry;
    bool listed;
  };
  // Exactly the minimum size, so rows that use it are not rejected for being too small.
  Rect ok{10, 10, 160, 60};
  // Each entry gives layer, number, owner, pid, title, bounds and alpha in that order, with {} for
  // a missing value. A rejected row breaks one rule only, so a failure points at that filter.
  Case cases[] = {
      {"160 x 60", {0, 1, "A", 1, "t", ok, {}}, true},
      {"159 wide", {0, 2, "A", 1, "t", Rect{0, 0, 159, 60}, {}}, false},
      {"59 high", {0, 3, "A", 1, "t", Rect{0, 0, 160, 59}, {}}, false},
      {"alpha 0.04", {0, 4, "A", 1, "t", ok, 0.04}, false},
      {"alpha 0.05", {0, 5, "A", 1, "t", ok, 0.05}, true},
      {"layer 25", {25, 6, "Dock", 1, "", ok, {}}, false},
      {"no layer", {{}, 7, "A", 1, "t", ok, {}}, true},
      {"no number", {0, {}, "A", 1, "t", ok, {}}, false},
      {"number too big", {0, 0x100000000LL, "A", 1, "t", ok, {}}, false},
      {"negative number", {0, -1, "A", 1, "t", ok, {}}, false},
      {"no bounds", {0, 8, "A", 1, "t", {}, {}}, false},
      {"no names", {0, 9, {}, {}, {}, ok, {}}, true},
  };
  for (const Case& c : cases) {
    // A new desktop for each row, so the count of 1 or 0 speaks for that entry alone.
    sim::SimDesktop scene;
    scene.windows.add(c.entry);
    EXPECT_EQ(topWindows(scene.platform()).size(), c.listed ? 1u : 0u) << c.what;
  }
  sim::SimDesktop scene;
  scene.windows.add({0, 9, {}, {}, {}, ok, {}});
  // Missing names become "" and a missing pid becomes 0; neither hides the window.
  EXPECT_EQ(topWindows(scene.platform()).front(), (WindowInfo{9, "", "", 0, ok}));
}

TEST_F(WindowListTest, FrontToBackAndUncached) {
  uint32_t back = desktop.windows.open(1, "Code", "a.txt", {0, 0, 800, 600});
  uint32_t front = desktop.windows.open(2, "Mail", "Inbox", {100, 100, 800, 600});
  // The window opened last is in front.
  EXPECT_EQ(listedIds(), (std::vector<uint32_t>{front, back}));
  desktop.windows.raise(back);
  EXPECT_EQ(listedIds(), (std::vector<uint32_t>{back, front}));
  // A server that cannot answer gives an empty list, not an error.
  desktop.windows.unavailable = true;
  EXPECT_TRUE(topWindows(platform).empty());
  EXPECT_EQ(listWindows(state, platform), (Json{{"windows", Json::array()}}));
}

TEST_F(WindowListTest, DescribeUsesImageCoordinates) {
  WindowInfo window{42, "Inbox", "Mail", 7, {100, 50, 400, 300}};
  Json expected = {{"handle", 42}, {"title", "Inbox"}, {"process", "Mail"}, {"pid", 7}, {"focused", true},
                   {"minimized", false}, {"x", 100}, {"y", 50}, {"w", 400}, {"h", 300}};
  // Nothing has been captured yet, so the rectangle equals the window's frame in screen points.
  EXPECT_EQ(describeWindow(state, platform, window, true), expected);
  // After a capture of a region at half scale the rectangle follows the new image; the handle stays.
  state.mapping.record({100, 50, 800, 600}, {400, 300});
  // The region starts at 100,50 and is halved, so the corner becomes 0,0 and 400 x 300 becomes 200
  // x 150.
  Json moved = describeWindow(state, platform, window, false);
  EXPECT_EQ(moved["handle"], 42);
  EXPECT_EQ((std::vector<Json>{moved["x"], moved["y"], moved["w"], moved["h"]}),
            (std::vector<Json>{0, 0, 200, 150}));
}

TEST_F(WindowListTest, FrontWindowIsTheFocusedAppsFrontmostWindow) {
  desktop.apps.add(1, "Code");
  desktop.apps.add(2, "Mail");
  desktop.apps.add(3, "Helper");
  uint32_t codeBack = desktop.apps.openWindow(1, "b.txt", {0, 0, 800, 600})->window;
  uint32_t codeFront = desktop.apps.openWindow(1, "a.txt", {0, 0, 800, 600})->window;
  uint32_t mail = desktop.apps.openWindow(2, "Inbox", {0, 0, 800, 600})->window;
  desktop.apps.setFront(1);
  // Mail now lies on top while Code keeps the focus, which separates "frontmost" from "focused".
  desktop.windows.raise(mail);
  EXPECT_EQ(frontWindow(platform).id, codeFront);
  Json listed = listWindows(state, platform)["windows"];
  ASSERT_EQ(listed.size(), 3u);
  // The focus moves the mark, not the order: Mail stays first in the list without it.
  EXPECT_EQ(listed[0]["handle"], mail);
  EXPECT_EQ(listed[0]["focused"], false);
  EXPECT_EQ(listed[1]["handle"], codeFront);
  EXPECT_EQ(listed[1]["focused"], true);
  EXPECT_EQ(listed[2]["handle"], codeBack);

  // The focused application has no listed window: the frontmost window of anyone is used and marked.
  desktop.apps.setFront(3);
  EXPECT_EQ(frontWindow(platform).id, mail);
  EXPECT_EQ(listWindows(state, platform)["windows"][0]["focused"], true);
}

TEST_F(WindowListTest, NoWindowAtAll) {
  desktop.apps.add(1, "Finder");
  desktop.apps.setFront(1);
  // Caught by hand so that the message can be compared; FAIL reports the case where nothing is
  // thrown.
  try {
    frontWindow(platform);
    FAIL() << "no error";
  } catch (const TargetError& error) {
    EXPECT_EQ(error.message(), "No window is open");
  }
  // The same empty screen that makes frontWindow throw is a normal, empty result for the listing.
  EXPECT_EQ(listWindows(state, platform), (Json{{"windows", Json::array()}}));
}

}  // namespace
}  // namespace zandrel
