/*
 * Forwards each request to the window manager object or the window list, keeping no state of its
 * own.
 */
#include "platform/linux/x11_side.h"

#include "platform/linux/x11_windows.h"

namespace zandrel::linux_x11 {

Point X11SideOf::mainOrigin() { return ewmh_.x().mainOrigin(); }
std::vector<xcb_window_t> X11SideOf::stacking() { return ewmh_.stacking(); }
void X11SideOf::activate(xcb_window_t window) { ewmh_.activate(window); }
void X11SideOf::raise(xcb_window_t window) { ewmh_.raise(window); }
// The qualified name is needed: inside the class the plain one finds this member, which takes no
// argument.
int32_t X11SideOf::activeClientPid() { return linux_x11::activeClientPid(ewmh_); }
std::vector<ClientInfo> X11SideOf::clients() { return windows_.clients(); }
std::vector<ClientInfo> X11SideOf::clients(const std::vector<xcb_window_t>& windows) {
  return windows_.clients(windows);
}

}  // namespace zandrel::linux_x11
