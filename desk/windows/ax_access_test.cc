/*
 * Checks how attributes of a simulated accessibility element turn into strings, booleans, points,
 * sizes, frames and lists, and what a missing or failed read gives. The fixture puts one probe
 * node into a window of app 10, and the tests set or fail attributes on it and read them back
 * through the platform interface. Window and application reads also take the shared DeskState,
 * which remembers the pids already asked for manual accessibility.
 */
#include "desk/windows/ax_access.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using sim::NodePtr;

struct AxAccessTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  // Refers into desktop, so desktop has to stay declared above it: members are initialised in
  // declaration order.
  Platform& platform = desktop.platform();
  NodePtr probe = sim::node("AXGroup");

  void SetUp() override {
    desktop.apps.add(10, "Notes");
    desktop.apps.openWindow(10, "Notes", {0, 0, 400, 300})->add(probe);
  }
  Element element() { return sim::elementOf(probe); }
};

TEST_F(AxAccessTest, ConversionTable) {
  probe->set("s", "text")->set("empty", "")->set("one", 1.0)->set("half", 0.5)->set("zero", 0.0);
  probe->set("yes", true)->set("no", false)->set("point", Point{3, 4})->set("size", Size{5, 6});
  // 1e20 lies beyond the 64-bit integer range (about 9.2e18), so its text cannot come from a plain
  // integer conversion.
  probe->set("element", sim::elementOf(sim::button("x")))->set("big", 1e20)->set("negative", -2.0);
  struct Case {
    const char* attribute;
    std::optional<std::string> asString;
    std::optional<bool> asBool;
  };
  // An empty optional means no value is expected. Text has no boolean reading, while a number is
  // true unless it is zero, so 0.5 and -2 both give true.
  for (Case c : {Case{"s", "text", {}}, Case{"empty", "", {}}, Case{"one", "1", true}, Case{"half", "0.5", true},
                 Case{"zero", "0", false}, Case{"yes", "1", true}, Case{"no", "0", false}, Case{"point", {}, {}},
                 Case{"size", {}, {}}, Case{"element", {}, {}}, Case{"missing", {}, {}}, Case{"big", "1e+20", true},
                 Case{"negative", "-2", true}}) {
    EXPECT_EQ(axString(platform, element(), c.attribute), c.asString) << c.attribute;
    EXPECT_EQ(axBool(platform, element(), c.attribute), c.asBool) << c.attribute;
  }
  EXPECT_EQ(axPoint(platform, element(), "point"), (Point{3, 4}));
  EXPECT_EQ(axPoint(platform, element(), "size"), std::nullopt);
  EXPECT_EQ(axSize(platform, element(), "size"), (Size{5, 6}));
  EXPECT_EQ(axSize(platform, element(), "point"), std::nullopt);
  EXPECT_EQ(axPoint(platform, element(), "s"), std::nullopt);
}

TEST_F(AxAccessTest, FrameNeedsBothPositionAndSize) {
  probe->set("AXPosition", Point{10, 20});
  EXPECT_EQ(axFrame(platform, element()), std::nullopt);
  probe->set("AXSize", Size{30, 40});
  EXPECT_EQ(axFrame(platform, element()), (Rect{10, 20, 30, 40}));
  // The size is still readable here; losing the position alone is enough to lose the frame.
  probe->fail("AXPosition");
  EXPECT_EQ(axFrame(platform, element()), std::nullopt);
}

TEST_F(AxAccessTest, ListsAreEmptyWhenMissingOrUnreadable) {
  EXPECT_TRUE(axChildren(platform, element()).empty());
  probe->add(sim::button("A"))->add(sim::button("B"));
  std::vector<Element> children = axChildren(platform, element());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(sim::nodeOf(children[1]), probe->children[1]);
  probe->fail("AXChildren");
  EXPECT_TRUE(axChildren(platform, element()).empty());
  desktop.apps.add(11, "Empty");
  // Three ways to get no windows: app 11 has none, pid 999 belongs to no app, and app 10 has one
  // but hangs.
  EXPECT_TRUE(axWindows(state, platform, 11).empty());
  EXPECT_TRUE(axWindows(state, platform, 999).empty());
  desktop.apps.find(10)->hung = true;
  EXPECT_TRUE(axWindows(state, platform, 10).empty());
  // The probe sits in the hung app's window, so its own attributes become unreadable too.
  EXPECT_EQ(axString(platform, element(), "AXRole"), std::nullopt);
}

TEST_F(AxAccessTest, ManualAccessibilityIsAskedOncePerPidAndPausesOnlyWhenAccepted) {
  desktop.apps.find(10)->acceptsManualAccessibility = true;
  desktop.apps.add(20, "Old");
  desktop.apps.openWindow(20, "Old", {0, 0, 400, 300});

  EXPECT_EQ(axWindows(state, platform, 10).size(), 1u);
  EXPECT_EQ(desktop.clock.sleeps(), (std::vector<int64_t>{300}));
  // Pid 10 is already in axEnabledPids, so the second call neither writes nor pauses again.
  EXPECT_EQ(axWindows(state, platform, 10).size(), 1u);
  EXPECT_EQ(desktop.clock.sleeps().size(), 1u);
  EXPECT_EQ(desktop.apps.find(10)->manualAccessibilityWrites, 1);

  // App 20 does not accept the request, so there is no pause, yet its pid is remembered and
  // axApplication does not ask again.
  EXPECT_EQ(axWindows(state, platform, 20).size(), 1u);
  axApplication(state, platform, 20);
  EXPECT_EQ(desktop.clock.sleeps().size(), 1u);
  EXPECT_EQ(desktop.apps.find(20)->manualAccessibilityWrites, 1);
  EXPECT_EQ(state.axEnabledPids, (std::set<int32_t>{10, 20}));
}

TEST(AxNumberText, IntegersPlainOthersShortest) {
  EXPECT_EQ(axNumberText(42), "42");
  EXPECT_EQ(axNumberText(-0.25), "-0.25");
  EXPECT_EQ(axNumberText(0.1), "0.1");
  // Sixteen digits are the shortest text that reads back as the same double.
  EXPECT_EQ(axNumberText(1.0 / 3), "0.3333333333333333");
}

}  // namespace
}  // namespace zandrel
