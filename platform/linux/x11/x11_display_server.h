#pragma once

#include <cstdint>
#include <vector>

#include "platform/linux/modules/display_server.h"

namespace zandrel::linux::x11 {

class Ewmh;
class X11Windows;

// The display server as the accessibility layer sees it, over the window manager and the window list.
// Window ids are X window ids.
class X11DisplayServer : public DisplayServer {
public:
  X11DisplayServer(Ewmh& ewmh, X11Windows& windows) : ewmh_(ewmh), windows_(windows) {}
  Point mainOrigin() override;
  bool windowRelativePositions() override { return false; }
  std::vector<ServerWindowId> stacking() override;
  void activate(ServerWindowId window) override;
  void raise(ServerWindowId window) override;
  int32_t activeClientPid() override;
  std::vector<ServerWindow> windows() override;
  std::vector<ServerWindow> windows(const std::vector<ServerWindowId>& ids) override;

private:
  Ewmh& ewmh_;
  X11Windows& windows_;
};

}  // namespace zandrel::linux::x11
