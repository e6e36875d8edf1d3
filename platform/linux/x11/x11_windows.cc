#include "platform/linux/x11/x11_windows.h"

namespace zandrel::linux::x11 {

std::vector<ClientInfo> X11Windows::clients() { return readClients(ewmh_, names_, ewmh_.stacking()); }

std::vector<ClientInfo> X11Windows::clients(const std::vector<xcb_window_t>& windows) {
  return readClients(ewmh_, names_, windows);
}

std::optional<std::vector<WindowEntry>> X11Windows::onScreenWindows() {
  if (!ewmh_.connection()) return std::nullopt;
  uint64_t generation = ewmh_.x().generation();
  std::vector<ClientInfo> found = clients();
  // A server replaced since the last request shows only when a request to the old one fails; what
  // was read until then came from the old server (its window manager, its windows), so the list is
  // read again from the new one.
  if (ewmh_.x().generation() != generation) found = clients();
  std::vector<WindowEntry> entries;
  for (const ClientInfo& client : found) {
    if (!client.exists || !client.onScreen || client.desktop) continue;
    entries.push_back(WindowEntry{client.layer, static_cast<int64_t>(client.window), client.owner, client.pid,
                                  client.title, client.frame, client.alpha});
  }
  return entries;
}

}  // namespace zandrel::linux::x11
