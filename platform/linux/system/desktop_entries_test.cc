// The desktop-entry index against entries written into private XDG folders.

#include "platform/linux/system/desktop_entries.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace zandrel::linux {
namespace {

namespace fs = std::filesystem;

// Points the XDG variables at two fresh folders (user first, then one system folder) and puts
// them back afterwards.
struct DesktopEntriesTest : testing::Test {
  fs::path root;
  fs::path user, system;
  std::map<std::string, std::optional<std::string>> saved;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zandrel-entries-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder like " << pattern;
    root = pattern;
    user = root / "home" / "applications";
    system = root / "usr" / "applications";
    fs::create_directories(user);
    fs::create_directories(system / "kde");
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"}) {
      const char* value = getenv(name);
      saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "usr").c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "Openbox:GNOME", 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    fs::remove_all(root);
  }
  static void write(const fs::path& file, const std::string& name, const std::string& more = "") {
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=prog-" << name << " %U\n"
                        << more;
  }
  static std::vector<std::string> shownNames(const DesktopEntries& entries) {
    std::vector<std::string> out;
    for (const DesktopEntry& entry : entries.all()) {
      if (entry.shown) out.push_back(entry.name);
    }
    return out;
  }
};

TEST_F(DesktopEntriesTest, MenuRulesShadowingAndIdsOfNestedEntries) {
  write(user / "editor.desktop", "My Editor");
  write(system / "editor.desktop", "System Editor");
  write(user / "gone.desktop", "Gone", "Hidden=true\n");
  write(system / "gone.desktop", "Shadowed By A Deleted Entry");
  write(system / "kde" / "tool.desktop", "Nested", "OnlyShowIn=GNOME;\n");
  write(system / "helper.desktop", "Helper", "NoDisplay=true\nStartupWMClass=HelperWin\n");
  write(system / "kdeonly.desktop", "Kde Only", "OnlyShowIn=KDE;\n");
  write(system / "notgnome.desktop", "Not Gnome", "NotShowIn=GNOME;\n");
  write(system / "absent.desktop", "Absent", "TryExec=zandrel-no-such-program\n");
  std::ofstream(system / "link.desktop") << "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.com\n";
  DesktopEntries entries(readDesktopEntry);
  entries.refresh();
  std::vector<std::string> shown = shownNames(entries);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"My Editor", "Nested"}));
  ASSERT_NE(entries.byId("kde-tool.desktop"), nullptr);
  EXPECT_EQ(entries.byId("kde-tool.desktop")->path, (system / "kde" / "tool.desktop").string());
  EXPECT_EQ(entries.byId("gone.desktop"), nullptr);
  EXPECT_EQ(entries.byWindowClass("", "helperwin")->name, "Helper");  // hidden from menus, still named
  EXPECT_EQ(entries.byProgram("prog-Nested")->name, "Nested");
  EXPECT_EQ(entries.byId("editor.desktop")->exec, "prog-My Editor %U");
}

TEST_F(DesktopEntriesTest, TheIndexIsReadAgainOnlyWhenAFolderChanges) {
  write(user / "one.desktop", "One");
  DesktopEntries entries(readDesktopEntry);
  entries.refresh();
  entries.refresh();
  EXPECT_EQ(entries.rebuilds(), 1);
  write(system / "kde" / "two.desktop", "Two");
  entries.refresh();
  EXPECT_EQ(entries.rebuilds(), 2);
  EXPECT_NE(entries.byId("kde-two.desktop"), nullptr);
  // A folder that did not exist yet is watched too.
  setenv("XDG_DATA_DIRS", ((root / "usr").string() + ":" + (root / "later").string()).c_str(), 1);
  entries.refresh();
  EXPECT_EQ(entries.rebuilds(), 3);
  fs::create_directories(root / "later" / "applications");
  write(root / "later" / "applications" / "three.desktop", "Three");
  entries.refresh();
  EXPECT_NE(entries.byId("three.desktop"), nullptr);
  fs::remove(user / "one.desktop");
  entries.refresh();
  EXPECT_EQ(entries.byId("one.desktop"), nullptr);
}

TEST_F(DesktopEntriesTest, AnEntryEditedInPlaceIsReadAgain) {
  write(user / "one.desktop", "One");
  write(system / "two.desktop", "Two", "Hidden=true\n");
  DesktopEntries entries(readDesktopEntry);
  entries.refresh();
  fs::file_time_type folderTime = fs::last_write_time(user);
  // Rewritten where it stands, as an editor saving in place does: the folder's time stays.
  write(user / "one.desktop", "Renamed");
  fs::last_write_time(user / "one.desktop", fs::last_write_time(user / "one.desktop") + std::chrono::seconds(2));
  fs::last_write_time(user, folderTime);
  entries.refresh();
  EXPECT_EQ(entries.byId("one.desktop")->name, "Renamed");
  // An entry that was not shown (hidden) and is edited to be shown counts too.
  fs::file_time_type systemTime = fs::last_write_time(system);
  write(system / "two.desktop", "Two");
  fs::last_write_time(system / "two.desktop", fs::last_write_time(system / "two.desktop") + std::chrono::seconds(2));
  fs::last_write_time(system, systemTime);
  entries.refresh();
  EXPECT_NE(entries.byId("two.desktop"), nullptr);
  EXPECT_EQ(entries.rebuilds(), 3);
}

}  // namespace
}  // namespace zandrel::linux
