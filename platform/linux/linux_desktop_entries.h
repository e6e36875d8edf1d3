#pragma once

#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zandrel::linux_x11 {

// One application's desktop entry (the XDG Desktop Entry format).
struct DesktopEntry {
  std::string id;              // "org.gtk.WidgetFactory.desktop": the path below applications/, "/" → "-"
  std::string path;
  std::string name;            // Name, in the user's language where the entry has it
  std::string startupWmClass;  // StartupWMClass, or ""
  std::string program;         // the base name of Exec's program, or ""
  bool noDisplay = false;
};

// The desktop entries of the XDG data directories, user entries first. The index is read again
// only when one of the application folders changes, so asking per window costs a few stat calls.
class DesktopEntries {
public:
  const std::vector<DesktopEntry>& all();
  // The entry with exactly this desktop id, or nullptr.
  const DesktopEntry* byId(const std::string& id);

private:
  std::vector<std::pair<std::string, std::time_t>> signature();
  void rebuild();

  std::vector<std::pair<std::string, std::time_t>> signature_;
  std::vector<DesktopEntry> entries_;
  std::map<std::string, size_t> byId_;
};

// The applications folders in priority order: $XDG_DATA_HOME, then each of $XDG_DATA_DIRS.
std::vector<std::string> applicationFolders();

}  // namespace zandrel::linux_x11
