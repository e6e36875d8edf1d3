/*
 * Checks both forms of the application list through listAppsTool, so the JSON shape is covered
 * along with the filtering and order. Each test fills a simulated desktop with installed or
 * running applications and compares the reply.
 */
#include "desk/processes/app_list.h"

#include <gtest/gtest.h>

#include "desk/processes/app_tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

struct AppListTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  Json list(const Json& args) { return listAppsTool(state, desktop.platform(), args); }
};

TEST_F(AppListTest, InstalledNamesAreFilteredByTheirSquashedFormDeduplicatedAndSortedByCodePoint) {
  desktop.apps.installed = {{"zebra Notes", "/b/z.desktop"}, {"Notes", "/a/n.desktop"}, {"Notes", "/b/n.desktop"},
                            {"Ökonom Note-Taker", "/a/o.desktop"}, {"Calculator", "/a/c.desktop"}};
  // Code-point order puts capitals before small letters and Ö after both, so "zebra Notes" comes
  // third; the two Notes entries give one name.
  EXPECT_EQ(list({{"installed", true}}),
            (Json{{"installed", {"Calculator", "Notes", "zebra Notes", "Ökonom Note-Taker"}},
                  {"note", "Launch one with launch_app {name}."}}));
  // The string "1" switches the flag on as true does. The query matches across the hyphen because
  // both sides are squashed before they are compared.
  EXPECT_EQ(list({{"installed", "1"}, {"query", "note-t"}})["installed"], (Json{"Ökonom Note-Taker"}));
  EXPECT_EQ(list({{"installed", true}, {"query", "NOTES"}})["installed"], (Json{"Notes", "zebra Notes"}));
  // A query without letters or digits filters nothing.
  EXPECT_EQ(list({{"installed", true}, {"query", "--"}})["installed"].size(), 4u);
}

TEST_F(AppListTest, AtMostTheFirst400InstalledNamesInSortedOrder) {
  // Names go in from 499 down to 0, so the result shows that sorting precedes the cut: cutting
  // first would keep 100 to 499.
  for (int i = 499; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "App %03d", i);
    desktop.apps.installed.push_back({name, std::string("/a/") + name});
  }
  Json names = list({{"installed", true}})["installed"];
  ASSERT_EQ(names.size(), 400u);
  EXPECT_EQ(names.front(), "App 000");
  EXPECT_EQ(names.back(), "App 399");
}

TEST_F(AppListTest, RunningAppsWithAUserInterfaceInTheSystemsOrderWithTheirFrontWindowTitle) {
  desktop.apps.add(30, "Mail");
  // This one is left out of the reply although it owns a window, because it is not a regular
  // application.
  desktop.apps.add(10, "Menu Helper").regular = false;
  desktop.apps.add(20, "");
  desktop.apps.openWindow(30, "Inbox", {0, 0, 800, 600});
  // Opened later, this window lies in front of Inbox and supplies the title.
  desktop.apps.openWindow(30, "Draft", {0, 0, 800, 600});
  desktop.apps.openWindow(10, "Helper", {0, 0, 800, 600});
  Json expected{{"apps", {{{"name", "Mail"}, {"pid", 30}, {"title", "Draft"}},
                          {{"name", ""}, {"pid", 20}, {"title", ""}}}}};
  EXPECT_EQ(list({}), expected);
  EXPECT_EQ(list({{"query", "zzz"}, {"installed", false}}), expected);
}

}  // namespace
}  // namespace zandrel
