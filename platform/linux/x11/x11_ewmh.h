#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11/x11_connection.h"
#include "platform/linux/x11/x11_reply.h"

namespace zandrel::linux::x11 {

// The atoms the window list, the workspace and activation use, interned once per connection.
struct Atoms {
  xcb_atom_t netSupportingWmCheck, netClientList, netClientListStacking, netActiveWindow, netCurrentDesktop;
  xcb_atom_t netWmName, netWmPid, netWmDesktop, netWmState, netWmStateHidden, netWmWindowType;
  xcb_atom_t netWmWindowTypeNormal, netWmWindowTypeDialog, netWmWindowTypeDesktop;
  xcb_atom_t netFrameExtents, gtkFrameExtents, netWmWindowOpacity, netRestackWindow, gtkApplicationId;
  xcb_atom_t utf8String, wmState;
};

using PropertyReply = XReply<xcb_get_property_reply_t>;

// A 32-bit property as numbers (CARDINAL, WINDOW, ATOM); empty when missing or of another format.
std::vector<uint32_t> propertyWords(const xcb_get_property_reply_t* reply);
// A text property as UTF-8: UTF8_STRING as it is, STRING converted from Latin-1.
std::string propertyText(const xcb_get_property_reply_t* reply, xcb_atom_t utf8String);
// Sends a GetProperty for up to 64 KiB of the property.
xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property);

// What an EWMH window manager tells about its clients. Every answer is validated against a live
// window manager: after the manager exits, its root properties stay behind and must not be trusted.
class Ewmh {
public:
  explicit Ewmh(X11Connection& x) : x_(x) {}

  X11Connection& x() { return x_; }
  // The connection with the atoms interned for it; nullptr when there is no X server.
  xcb_connection_t* connection();
  const Atoms& atoms() const { return atoms_; }

  // Whether a window manager is running: its check window exists and names itself.
  bool wmAlive();
  // The managed clients, front to back. Without a window manager, the mapped top-level windows.
  std::vector<xcb_window_t> stacking();
  // The managed clients in the order they were mapped, minimised ones included.
  std::vector<xcb_window_t> clients();
  // The window with the keyboard focus as the window manager sees it; 0 when unknown.
  xcb_window_t activeWindow();
  // The answer activeWindow() gave last on this connection (0 before the first): a good guess of
  // the next one, to ask about alongside it.
  xcb_window_t lastActiveWindow() const { return lastActive_; }
  // Asks the window manager to focus and raise the client (as a pager or task bar would).
  void activate(xcb_window_t window);
  // Asks the window manager to put the client above the others without focusing it.
  void raise(xcb_window_t window);

private:
  // A root property read in the same round trip as the check that a window manager is alive;
  // nothing when none is.
  std::optional<std::vector<xcb_window_t>> managedRootWindows(xcb_atom_t Atoms::*name);
  bool checkAnswered(xcb_connection_t* c, xcb_get_property_cookie_t onRoot,
                     std::optional<xcb_get_property_cookie_t> onLastCheck);
  std::optional<xcb_get_property_cookie_t> askLastCheck(xcb_connection_t* c);
  std::vector<xcb_window_t> unmanagedTopLevels();
  void sendToRoot(xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[5]);

  X11Connection& x_;
  uint64_t internedGeneration_ = 0;  // The connection the atoms belong to; 0 for none.
  Atoms atoms_{};
  // Windows seen on the connection of internedGeneration_, kept as guesses that save round trips;
  // an answer is never taken from them without the server confirming it.
  xcb_window_t lastCheck_ = 0;
  xcb_window_t lastActive_ = 0;
};

}  // namespace zandrel::linux::x11
