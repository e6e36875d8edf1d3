#include "platform/linux/x11/x11_workspace.h"

#include <filesystem>
#include <map>

#include "platform/linux/x11/x11_clients.h"

namespace zandrel::linux::x11 {

std::vector<RunningApp> X11Workspace::runningApplications() {
  std::vector<RunningApp> apps;
  std::map<int32_t, size_t> seen;
  for (const ClientInfo& client : readClients(ewmh_, names_, ewmh_.clients())) {
    if (!client.exists || client.pid <= 0 || client.desktop) continue;
    // An application with a normal window is one a user works in; one with only docks, panels or
    // notifications is a helper.
    bool normal = client.layer == 0;
    auto [at, fresh] = seen.try_emplace(client.pid, apps.size());
    if (fresh) {
      apps.push_back({client.pid, client.owner, normal});
    } else {
      apps[at->second].regular = apps[at->second].regular || normal;
    }
  }
  return apps;
}

std::optional<RunningApp> X11Workspace::application(int32_t pid) {
  if (pid <= 0) return std::nullopt;
  for (const RunningApp& app : runningApplications()) {
    if (app.pid == pid) return app;
  }
  return std::nullopt;
}

int32_t X11Workspace::frontmostPid() { return activeClientPid(ewmh_); }

void X11Workspace::activate(int32_t pid) {
  if (pid <= 0) return;
  std::vector<xcb_window_t> stacking = ewmh_.stacking();
  for (const ClientInfo& client : readClients(ewmh_, names_, stacking)) {
    if (client.exists && client.pid == pid && !client.desktop && client.layer == 0) {
      ewmh_.activate(client.window);
      return;
    }
  }
}

std::vector<InstalledApp> X11Workspace::installedApplications() {
  DesktopEntries& entries = names_.entries();
  entries.refresh();
  std::vector<InstalledApp> apps;
  for (const DesktopEntry& entry : entries.all()) {
    if (entry.shown) apps.push_back({entry.name, entry.path});
  }
  return apps;
}

std::string X11Workspace::openCommand() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / "zandrel-open").string();
}

}  // namespace zandrel::linux::x11
