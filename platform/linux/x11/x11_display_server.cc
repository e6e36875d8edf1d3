#include "platform/linux/x11/x11_display_server.h"

#include "platform/linux/x11/x11_clients.h"
#include "platform/linux/x11/x11_windows.h"

namespace zandrel::linux::x11 {

namespace {

std::vector<ServerWindow> serverWindows(const std::vector<ClientInfo>& clients) {
  std::vector<ServerWindow> windows;
  windows.reserve(clients.size());
  for (const ClientInfo& c : clients) windows.push_back({c.window, c.exists, c.pid, c.frame, c.client, c.surface});
  return windows;
}

// X window ids are 32 bits wide; an id the X server never gave names no window.
xcb_window_t xWindow(ServerWindowId id) { return id > UINT32_MAX ? XCB_NONE : static_cast<xcb_window_t>(id); }

}  // namespace

Point X11DisplayServer::mainOrigin() { return ewmh_.x().mainOrigin(); }

std::vector<ServerWindowId> X11DisplayServer::stacking() {
  std::vector<xcb_window_t> stacked = ewmh_.stacking();
  return {stacked.begin(), stacked.end()};
}

void X11DisplayServer::activate(ServerWindowId window) { ewmh_.activate(xWindow(window)); }
void X11DisplayServer::raise(ServerWindowId window) { ewmh_.raise(xWindow(window)); }
int32_t X11DisplayServer::activeClientPid() { return x11::activeClientPid(ewmh_); }
std::vector<ServerWindow> X11DisplayServer::windows() { return serverWindows(windows_.clients()); }

std::vector<ServerWindow> X11DisplayServer::windows(const std::vector<ServerWindowId>& ids) {
  std::vector<xcb_window_t> x;
  x.reserve(ids.size());
  for (ServerWindowId id : ids) x.push_back(xWindow(id));
  return serverWindows(windows_.clients(x));
}

}  // namespace zandrel::linux::x11
