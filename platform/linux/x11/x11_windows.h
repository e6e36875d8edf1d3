#pragma once

#include "platform/linux/system/app_names.h"
#include "platform/linux/x11/x11_clients.h"
#include "platform/linux/x11/x11_ewmh.h"
#include "platform/windows.h"

namespace zandrel::linux::x11 {

// The window list of the window manager's clients, front to back, read afresh every call.
class X11Windows : public WindowList {
public:
  X11Windows(Ewmh& ewmh, AppNames& names) : ewmh_(ewmh), names_(names) {}
  std::optional<std::vector<WindowEntry>> onScreenWindows() override;

  // The clients front to back with all they tell, on screen or not.
  std::vector<ClientInfo> clients();
  // What these windows tell, in the same order.
  std::vector<ClientInfo> clients(const std::vector<xcb_window_t>& windows);

private:
  Ewmh& ewmh_;
  AppNames& names_;
};

}  // namespace zandrel::linux::x11
