#include "platform/linux/x11/x11_windows.h"

namespace zandrel::linux::x11 {

std::vector<ClientInfo> X11Windows::clients() { return readClients(ewmh_, names_, ewmh_.stacking()); }

std::vector<ClientInfo> X11Windows::clients(const std::vector<xcb_window_t>& windows) {
  return readClients(ewmh_, names_, windows);
}

std::optional<std::vector<WindowEntry>> X11Windows::onScreenWindows() {
  if (!ewmh_.connection()) return std::nullopt;
  std::vector<WindowEntry> entries;
  for (const ClientInfo& client : clients()) {
    if (!client.exists || !client.onScreen || client.desktop) continue;
    entries.push_back(WindowEntry{client.layer, static_cast<int64_t>(client.window), client.owner, client.pid,
                                  client.title, client.frame, client.alpha});
  }
  return entries;
}

}  // namespace zandrel::linux::x11
