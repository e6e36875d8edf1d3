#include "platform/linux/gnome/gnome_windows.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace zandrel::linux::gnome {

std::string withoutWindowsSentence(ExtensionState state) {
  switch (state) {
    case ExtensionState::NoShell:
      return "Windows cannot be listed here: this GNOME session runs Mutter without GNOME Shell, and only the "
             "shell (with Zandrel Desktop's desk-windows extension) tells which windows are open. Screenshots, "
             "mouse and keyboard still work.";
    case ExtensionState::WrongVersion:
      return "Windows cannot be listed: the desk-windows GNOME Shell extension that runs is of another version. "
             "Call request_permissions to install the one that comes with this Zandrel Desktop, then log out and "
             "back in.";
    case ExtensionState::NotRunning:
    case ExtensionState::Answers:
      break;
  }
  return "Windows cannot be listed: GNOME tells other programs nothing about its windows without Zandrel Desktop's "
         "desk-windows GNOME Shell extension, which is not running. Call request_permissions to install and enable "
         "it; if it was installed while GNOME Shell was running, log out and back in once.";
}

std::vector<WindowEntry> windowEntries(const std::vector<ShellWindow>& windows, const MonitorLayout& layout,
                                       AppNames& names) {
  std::vector<WindowEntry> entries;
  for (const ShellWindow& w : windows) {
    if (w.minimized) continue;
    WindowEntry entry;
    entry.layer = 0;
    entry.number = handleOf(w.id);
    entry.ownerName = names.nameFor({w.appId, w.wmClass, w.wmClass, w.pid});
    if (w.pid > 0) entry.ownerPid = w.pid;
    entry.name = w.title;
    entry.bounds = layout.toPoints(w.frame);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<ShellWindow> GnomeWindows::listOrExplain() {
  std::optional<std::vector<ShellWindow>> all = shell_.list();
  if (!all) throw std::runtime_error(withoutWindowsSentence(shell_.state()));
  return *all;
}

std::optional<std::vector<WindowEntry>> GnomeWindows::onScreenWindows() {
  std::vector<ShellWindow> all = listOrExplain();
  return windowEntries(all, session_.layout(), names_);
}

std::string GnomeWindows::ownerOf(const ShellWindow& w) { return names_.nameFor({w.appId, w.wmClass, w.wmClass, w.pid}); }

int32_t GnomeWindows::focusedPid() {
  std::optional<std::vector<ShellWindow>> all = shell_.list();
  if (!all) return focus_.activePid();
  for (const ShellWindow& w : *all) {
    if (w.focused) return w.pid;
  }
  return 0;
}

std::optional<uint64_t> GnomeWindows::idOf(uint64_t handle) {
  for (const ShellWindow& w : shell_.list().value_or(std::vector<ShellWindow>{})) {
    if (w.id == handle || handleOf(w.id) == handle) return w.id;
  }
  return std::nullopt;
}

bool GnomeWindows::activateHandle(uint64_t handle) {
  std::optional<uint64_t> id = idOf(handle);
  return id && shell_.activate(*id);
}

void GnomeWindows::raise(ServerWindowId window) {
  if (std::optional<uint64_t> id = idOf(window)) shell_.raise(*id);
}

bool GnomeWindows::exists(uint32_t handle) {
  std::optional<std::vector<ShellWindow>> all = shell_.list();
  // Without the list a window's picture is its frame as given.
  if (!all) return true;
  return std::any_of(all->begin(), all->end(), [&](const ShellWindow& w) { return handleOf(w.id) == handle; });
}

std::vector<ServerWindowId> GnomeWindows::stacking() {
  std::vector<ServerWindowId> ids;
  for (const ShellWindow& w : shell_.list().value_or(std::vector<ShellWindow>{})) ids.push_back(handleOf(w.id));
  return ids;
}

namespace {

ServerWindow serverWindow(const ShellWindow& w, const MonitorLayout& layout) {
  ServerWindow out;
  out.id = handleOf(w.id);
  out.exists = true;
  out.pid = w.pid;
  out.frame = layout.toPoints(w.frame);
  out.client = layout.toPoints(w.client);
  // The buffer takes in client-side shadows: toolkits measure their positions from its corner.
  out.surface = layout.toPoints(w.buffer);
  return out;
}

}  // namespace

std::vector<ServerWindow> GnomeWindows::windows() {
  MonitorLayout layout = session_.layout();
  std::vector<ServerWindow> out;
  for (const ShellWindow& w : shell_.list().value_or(std::vector<ShellWindow>{})) out.push_back(serverWindow(w, layout));
  return out;
}

std::vector<ServerWindow> GnomeWindows::windows(const std::vector<ServerWindowId>& ids) {
  std::vector<ShellWindow> all = shell_.list().value_or(std::vector<ShellWindow>{});
  MonitorLayout layout = session_.layout();
  std::vector<ServerWindow> out;
  for (ServerWindowId id : ids) {
    auto found = std::find_if(all.begin(), all.end(), [&](const ShellWindow& w) { return handleOf(w.id) == id; });
    if (found != all.end()) {
      out.push_back(serverWindow(*found, layout));
    } else {
      ServerWindow gone;
      gone.id = id;
      out.push_back(gone);
    }
  }
  return out;
}

std::vector<RunningApp> GnomeWorkspace::runningApplications() {
  std::vector<RunningApp> apps;
  std::set<int32_t> seen;
  for (const ShellWindow& w : windows_.listOrExplain()) {
    if (w.pid <= 0 || !seen.insert(w.pid).second) continue;
    apps.push_back({w.pid, windows_.ownerOf(w), true});
  }
  return apps;
}

std::optional<RunningApp> GnomeWorkspace::application(int32_t pid) {
  if (pid <= 0) return std::nullopt;
  if (std::optional<std::vector<ShellWindow>> all = windows_.list()) {
    for (const ShellWindow& w : *all) {
      if (w.pid == pid) return RunningApp{pid, windows_.ownerOf(w), true};
    }
    return std::nullopt;
  }
  // Without the window list, a running process is named as the accessibility layer found it.
  struct stat info {};
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return std::nullopt;
  return RunningApp{pid, windows_.names().nameFor({"", "", "", pid}), true};
}

void GnomeWorkspace::activate(int32_t pid) {
  if (pid <= 0) return;
  for (const ShellWindow& w : windows_.list().value_or(std::vector<ShellWindow>{})) {
    if (w.pid == pid && !w.minimized) {
      windows_.activateHandle(w.id);
      return;
    }
  }
}

std::vector<InstalledApp> GnomeWorkspace::installedApplications() {
  auto& entries = windows_.names().entries();
  entries.refresh();
  std::vector<InstalledApp> apps;
  for (const auto& entry : entries.all()) {
    if (entry.shown) apps.push_back({entry.name, entry.path});
  }
  return apps;
}

std::string GnomeWorkspace::openCommand() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / "zandrel-open").string();
}

}  // namespace zandrel::linux::gnome
