#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/linux/x11_clients.h"

namespace zandrel::linux_x11 {

// What the accessibility layer asks of the window manager and the X server. The layer lives in the
// session module and the X11 code in the executable; the layer reaches it through this interface
// only, so the module holds no second copy of the connection or of any X state and the executable
// exports no symbols.
class X11Side {
public:
  virtual ~X11Side() = default;
  // Root pixel coordinates of the main monitor's top-left corner.
  virtual Point mainOrigin() = 0;
  // The managed clients, front to back.
  virtual std::vector<xcb_window_t> stacking() = 0;
  virtual void activate(xcb_window_t window) = 0;
  virtual void raise(xcb_window_t window) = 0;
  // The pid of the client the window manager has active; 0 when none.
  virtual int32_t activeClientPid() = 0;
  // The clients front to back with all they tell, on screen or not.
  virtual std::vector<ClientInfo> clients() = 0;
  // What these windows tell, in the same order.
  virtual std::vector<ClientInfo> clients(const std::vector<xcb_window_t>& windows) = 0;
};

class X11Windows;

// The X11 side over the backend's window manager and window list.
class X11SideOf : public X11Side {
public:
  X11SideOf(Ewmh& ewmh, X11Windows& windows) : ewmh_(ewmh), windows_(windows) {}
  Point mainOrigin() override;
  std::vector<xcb_window_t> stacking() override;
  void activate(xcb_window_t window) override;
  void raise(xcb_window_t window) override;
  int32_t activeClientPid() override;
  std::vector<ClientInfo> clients() override;
  std::vector<ClientInfo> clients(const std::vector<xcb_window_t>& windows) override;

private:
  Ewmh& ewmh_;
  X11Windows& windows_;
};

}  // namespace zandrel::linux_x11
