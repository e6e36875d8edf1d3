#pragma once

#include "platform/linux/modules/display_server.h"
#include "platform/linux/wayland/wayland_windows.h"

namespace zandrel::linux::wayland {

// The compositor as the accessibility layer sees it. Window ids are the toplevels' ids; frames come
// from the compositor's IPC. Toolkits on Wayland report control positions relative to their window,
// and screen points start at the main output, so the origin is (0, 0). Wayland has no raising
// without focusing: raise activates.
class WaylandDisplayServer : public DisplayServer {
public:
  explicit WaylandDisplayServer(WaylandWindows& windows) : windows_(windows) {}
  Point mainOrigin() override { return {0, 0}; }
  bool windowRelativePositions() override { return true; }
  std::vector<ServerWindowId> stacking() override;
  void activate(ServerWindowId window) override;
  void raise(ServerWindowId window) override { activate(window); }
  int32_t activeClientPid() override;
  std::vector<ServerWindow> windows() override;
  std::vector<ServerWindow> windows(const std::vector<ServerWindowId>& ids) override;

private:
  WaylandWindows& windows_;
};

}  // namespace zandrel::linux::wayland
