#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel::linux {

// One application's desktop entry (the XDG Desktop Entry format).
struct DesktopEntry {
  std::string id;              // "org.gtk.WidgetFactory.desktop": the path below applications/, "/" → "-"
  std::string path;
  std::string name;            // Name, in the user's language where the entry has it
  std::string startupWmClass;  // StartupWMClass, or ""
  std::string exec;            // Exec with the key file's escapes undone, or ""
  std::string program;         // the base name of Exec's program, or ""
  std::string icon;            // Icon, or ""
  bool terminal = false;       // Terminal: the program needs a terminal around it
  bool noDisplay = false;
  // Whether menus show it: not NoDisplay, meant for the current desktop (OnlyShowIn, NotShowIn
  // against XDG_CURRENT_DESKTOP), and its TryExec program present.
  bool shown = true;
};

// Reads one desktop entry file; nothing when it is unreadable, not an application, deleted
// (Hidden) or nameless. The id is left empty. Uses GLib (linux_desktop_entry_file.cc), which the
// server loads with its session module: the server's index reads entries through that module.
std::optional<DesktopEntry> readDesktopEntry(const std::string& path);

// The desktop entries of the XDG data directories, user entries first, each id once (the first
// folder that has it wins, also when its entry there is hidden). The index is read again only when
// one of the application folders (or a folder below one) or one of the entry files changes its
// modification time, so asking costs a stat call per folder and per entry and no directory reads.
class DesktopEntries {
public:
  // How one file is read: readDesktopEntry or what hands the call to it. It may throw; the refresh
  // that called it then throws too, and the next one reads the folders again.
  using Reader = std::function<std::optional<DesktopEntry>(const std::string& path)>;
  explicit DesktopEntries(Reader read) : read_(std::move(read)) {}

  // Reads the folders again if they changed since the last time. The lookups below answer from the
  // index as it was then, so a caller refreshes once per question it answers, not once per lookup.
  void refresh();
  // Every entry, in folder order and within a folder in the order it lists them.
  const std::vector<DesktopEntry>& all() const { return entries_; }
  // The entry with exactly this desktop id, or nullptr.
  const DesktopEntry* byId(const std::string& id) const;
  // The first entry whose StartupWMClass equals one of the names (ignoring ASCII case), or nullptr.
  const DesktopEntry* byWindowClass(const std::string& wmClass, const std::string& wmInstance) const;
  // The first entry whose Exec program has this base name, or nullptr.
  const DesktopEntry* byProgram(const std::string& program) const;
  // How often the index has been read from the folders; lets tests see that it was not.
  int rebuilds() const { return rebuilds_; }

private:
  struct Folder {
    std::string path;
    timespec modified{-1, -1};  // -1 while the folder does not exist
  };
  bool stale();
  void rebuild();

  Reader read_;
  std::vector<std::string> roots_;
  std::vector<Folder> folders_;
  std::vector<Folder> files_;  // every entry file read (shown or not), with its time when read
  std::vector<DesktopEntry> entries_;
  std::map<std::string, size_t> byId_;
  std::map<std::string, size_t> byClass_;
  std::map<std::string, size_t> byProgram_;
  bool built_ = false;
  int rebuilds_ = 0;
};

// The applications folders in priority order: $XDG_DATA_HOME, then each of $XDG_DATA_DIRS.
std::vector<std::string> applicationFolders();

// The non-empty items of a list such as $XDG_DATA_DIRS; none for nullptr. Inline, for both the index
// and the session module's entry reader.
inline std::vector<std::string> listItems(const char* text, char separator) {
  std::vector<std::string> out;
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    size_t cut = rest.find(separator);
    if (cut != 0) out.emplace_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return out;
}

}  // namespace zandrel::linux
