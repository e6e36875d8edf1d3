#include "platform/linux/wayland/wayland_display_server.h"

#include <algorithm>

namespace zandrel::linux::wayland {

namespace {

ServerWindow serverWindow(const WaylandWindow& w, const Layout& layout) {
  ServerWindow out;
  out.id = w.id;
  out.exists = true;
  out.pid = w.pid;
  if (w.frame) out.frame = layout.toPoints(*w.frame);
  out.client = w.client ? layout.toPoints(*w.client) : out.frame;
  // Client-side shadows are inside the surface but not the geometry the compositor reports.
  out.surface = out.client;
  return out;
}

}  // namespace

std::vector<ServerWindowId> WaylandDisplayServer::stacking() {
  std::vector<ServerWindowId> ids;
  for (const WaylandWindow& w : windows_.windows().value_or(std::vector<WaylandWindow>{})) ids.push_back(w.id);
  return ids;
}

void WaylandDisplayServer::activate(ServerWindowId window) {
  if (window > 0 && window <= UINT32_MAX) windows_.activate(static_cast<uint32_t>(window));
}

int32_t WaylandDisplayServer::activeClientPid() { return windows_.focusedPid(); }

std::vector<ServerWindow> WaylandDisplayServer::windows() {
  std::vector<ServerWindow> out;
  for (const WaylandWindow& w : windows_.windows().value_or(std::vector<WaylandWindow>{})) {
    out.push_back(serverWindow(w, windows_.layout()));
  }
  return out;
}

std::vector<ServerWindow> WaylandDisplayServer::windows(const std::vector<ServerWindowId>& ids) {
  std::vector<WaylandWindow> all = windows_.windows().value_or(std::vector<WaylandWindow>{});
  std::vector<ServerWindow> out;
  for (ServerWindowId id : ids) {
    auto found = std::find_if(all.begin(), all.end(), [&](const WaylandWindow& w) { return w.id == id; });
    if (found != all.end()) {
      out.push_back(serverWindow(*found, windows_.layout()));
    } else {
      ServerWindow gone;
      gone.id = id;
      out.push_back(gone);
    }
  }
  return out;
}

}  // namespace zandrel::linux::wayland
