#include "platform/linux/x11_workspace.h"

#include <set>

#include "platform/linux/x11_clients.h"

namespace zandrel::linux_x11 {

std::vector<RunningApp> X11Workspace::runningApplications() {
  std::vector<RunningApp> apps;
  std::set<int32_t> seen;
  for (const ClientInfo& client : readClients(ewmh_, names_, ewmh_.clients())) {
    if (!client.exists || client.pid <= 0 || client.desktop || !seen.insert(client.pid).second) continue;
    apps.push_back({client.pid, client.owner, true});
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

int32_t X11Workspace::frontmostPid() { return clientPid(ewmh_, ewmh_.activeWindow()); }

void X11Workspace::activate(int32_t pid) {
  if (pid <= 0) return;
  std::vector<xcb_window_t> stacking = ewmh_.stacking();
  // The stacking order runs front to back, so the first match is the application's frontmost
  // normal window.
  for (const ClientInfo& client : readClients(ewmh_, names_, stacking)) {
    if (client.exists && client.pid == pid && !client.desktop && client.layer == 0) {
      ewmh_.activate(client.window);
      return;
    }
  }
}

}  // namespace zandrel::linux_x11
