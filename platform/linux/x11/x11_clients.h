#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/linux/system/app_names.h"
#include "platform/linux/x11/x11_ewmh.h"

namespace zandrel::linux::x11 {

// Everything the backend knows about one client window, read in one pipelined batch.
struct ClientInfo {
  xcb_window_t window = 0;
  bool exists = false;      // false when the window went away while it was being read
  std::string title;
  std::string owner;
  int32_t pid = 0;
  Rect frame;               // with the window manager's decorations, in screen points
  Rect client;              // the client area alone, in screen points
  Rect surface;             // the whole client window, shadows of client-side decorations included
  int64_t layer = 0;        // 0 for normal windows and dialogs; docks, menus, panels and the like elsewhere
  bool desktop = false;     // the desktop background: never listed
  bool onScreen = false;    // viewable, not minimised, on the current workspace
  std::optional<double> alpha;
};

// Reads the facts of many clients at once: every request for every window is sent before the
// first reply is awaited, so 20 windows cost about one round trip rather than three hundred.
std::vector<ClientInfo> readClients(Ewmh& ewmh, AppNames& names, const std::vector<xcb_window_t>& windows);

// The pid of a client: X-Resource's count of the connection's process, else _NET_WM_PID; 0 when neither.
int32_t clientPid(Ewmh& ewmh, xcb_window_t window);

// The pid of the client the window manager has active; 0 when none. One round trip while the same
// window stays active (the pid of the last one is asked for alongside), as it does while typing.
int32_t activeClientPid(Ewmh& ewmh);

}  // namespace zandrel::linux::x11
