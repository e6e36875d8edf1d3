#include "platform/linux/wayland/wayland_workspace.h"

#include <filesystem>
#include <set>

namespace zandrel::linux::wayland {

std::vector<RunningApp> WaylandWorkspace::runningApplications() {
  std::vector<RunningApp> apps;
  std::set<int32_t> seen;
  std::optional<std::vector<WaylandWindow>> all = windows_.windows();
  if (!all) return apps;
  for (const WaylandWindow& w : *all) {
    if (w.pid <= 0 || !seen.insert(w.pid).second) continue;
    apps.push_back({w.pid, windows_.ownerOf(w), true});
  }
  return apps;
}

std::optional<RunningApp> WaylandWorkspace::application(int32_t pid) {
  if (pid <= 0) return std::nullopt;
  for (const RunningApp& app : runningApplications()) {
    if (app.pid == pid) return app;
  }
  return std::nullopt;
}

int32_t WaylandWorkspace::frontmostPid() { return windows_.focusedPid(); }

void WaylandWorkspace::activate(int32_t pid) {
  if (pid <= 0) return;
  std::optional<std::vector<WaylandWindow>> all = windows_.windows();
  if (!all) return;
  for (const WaylandWindow& w : *all) {
    if (w.pid == pid && !w.minimized) {
      windows_.activate(w.id);
      return;
    }
  }
}

std::vector<InstalledApp> WaylandWorkspace::installedApplications() {
  auto& entries = names_.entries();
  entries.refresh();
  std::vector<InstalledApp> apps;
  for (const auto& entry : entries.all()) {
    if (entry.shown) apps.push_back({entry.name, entry.path});
  }
  return apps;
}

std::string WaylandWorkspace::openCommand() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / "zandrel-open").string();
}

}  // namespace zandrel::linux::wayland
