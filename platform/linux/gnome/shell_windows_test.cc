#include "platform/linux/gnome/shell_windows.h"

#include <gtest/gtest.h>

#include "platform/linux/gnome/gnome_windows.h"

namespace zandrel::linux::gnome {
namespace {

// Two windows as the extension lists them: Mutter's ids start at 2^32.
constexpr const char* kList = R"([
  {"id": 4294967301, "title": "Calculator", "wmClass": "gnome-calculator", "appId": "org.gnome.Calculator.desktop",
   "pid": 4242, "focused": true, "minimized": false, "frame": [100, 50, 400, 300], "client": [100, 80, 400, 270],
   "buffer": [90, 40, 420, 320], "monitor": 0, "type": "normal", "skipTaskbar": false},
  {"id": 4294967302, "title": "Hidden", "wmClass": "x", "appId": "", "pid": 0, "minimized": true,
   "frame": [0, 0, 200, 100]},
  {"id": 4294967303, "title": "no frame"},
  {"title": "no id", "frame": [0, 0, 1, 1]},
  {"id": 4294967304, "title": 7, "pid": -3, "frame": [0, 0, 300, 200], "client": "junk"}
])";

TEST(ShellWindows, ReadsTheExtensionsListAndLeavesOutEntriesWithoutIdOrFrame) {
  std::optional<std::vector<ShellWindow>> windows = parseWindowList(kList);
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->size(), 3u);
  const ShellWindow& calc = (*windows)[0];
  EXPECT_EQ(calc.id, 4294967301u);
  EXPECT_EQ(calc.appId, "org.gnome.Calculator.desktop");
  EXPECT_EQ(calc.pid, 4242);
  EXPECT_TRUE(calc.focused);
  EXPECT_EQ(calc.client, (Rect{100, 80, 400, 270}));
  EXPECT_EQ(calc.buffer, (Rect{90, 40, 420, 320}));
  // Fields of the wrong type keep their defaults; a missing client rectangle is the frame.
  const ShellWindow& odd = (*windows)[2];
  EXPECT_EQ(odd.title, "");
  EXPECT_EQ(odd.pid, 0);
  EXPECT_EQ(odd.client, odd.frame);
  EXPECT_EQ(odd.type, "normal");
  for (const char* bad : {"", "{}", "nonsense", "null"}) EXPECT_FALSE(parseWindowList(bad)) << bad;
  EXPECT_TRUE(parseWindowList("[]")->empty());
}

TEST(ShellWindows, ListsHandlesOfTheLowHalfInScreenPointsWithoutMinimizedWindows) {
  AppNames names([](const std::string&) { return std::optional<DesktopEntry>(); });
  MonitorLayout layout({Monitor{"A", {-1920, 0, 1920, 1080}, 1, false, 1920, 1080},
                        Monitor{"B", {0, 0, 1920, 1080}, 1, true, 1920, 1080}});
  MonitorLayout shifted({Monitor{"A", {0, 0, 1920, 1080}, 1, false, 1920, 1080},
                         Monitor{"B", {1920, 0, 1920, 1080}, 1, true, 1920, 1080}});
  std::vector<ShellWindow> windows = *parseWindowList(kList);
  std::vector<WindowEntry> entries = windowEntries(windows, shifted, names);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].number, 5);
  EXPECT_EQ(entries[0].ownerPid, 4242);
  EXPECT_EQ(entries[0].bounds, (Rect{100 - 1920, 50, 400, 300}));
  EXPECT_EQ(entries[1].number, 8);
  EXPECT_FALSE(entries[1].ownerPid);
  EXPECT_EQ(windowEntries(windows, layout, names)[0].bounds, (Rect{100, 50, 400, 300}));
  EXPECT_EQ(handleOf(4294967301u), 5u);
}

TEST(ShellWindows, TheSentenceWithoutTheListSaysWhatToDo) {
  for (ExtensionState state : {ExtensionState::NotRunning, ExtensionState::WrongVersion}) {
    EXPECT_NE(withoutWindowsSentence(state).find("request_permissions"), std::string::npos);
    EXPECT_NE(withoutWindowsSentence(state).find("log out and back in"), std::string::npos);
  }
  EXPECT_NE(withoutWindowsSentence(ExtensionState::NoShell).find("without GNOME Shell"), std::string::npos);
}

}  // namespace
}  // namespace zandrel::linux::gnome
