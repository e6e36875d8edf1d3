#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace zandrel::linux_x11 {

// A monitor in X root pixels, the unit of every X11 request.
struct Monitor {
  uint32_t id = 0;  // the RandR monitor's name atom, stable while the server runs
  bool primary = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The one connection to the X server, shared by every X11 part of the backend. It is made on
// first use and made again after the server went away, so a server started later is still found.
// All X errors come back as values through xcb; nothing is printed.
class X11Connection {
public:
  X11Connection() = default;
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // nullptr when no X server can be reached; throws WaylandSession when none is named because the
  // session runs Wayland, so that callers report that instead of an empty desktop.
  xcb_connection_t* get();
  xcb_window_t root() const { return root_; }
  xcb_screen_t* screen() const { return screen_; }

  // Active monitors in the server's order (RandR monitors, else CRTCs, else the root as one).
  std::vector<Monitor> monitors();
  // Which of the monitors is the main one: primary, else the one holding the root origin, else the
  // first. Returns 0 for an empty list, which callers check first.
  static size_t mainIndex(const std::vector<Monitor>& monitors);

  // Root pixel coordinates of the main monitor's top-left corner. Screen points = root − origin.
  Point mainOrigin();
  Point toPoints(double rootX, double rootY) { auto o = mainOrigin(); return {rootX - o.x, rootY - o.y}; }
  Point toRoot(Point screen) { auto o = mainOrigin(); return {screen.x + o.x, screen.y + o.y}; }

private:
  std::vector<Monitor> monitorsFromCrtcs();

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t root_ = 0;
  bool haveRandr_ = false;
  bool haveMonitors_ = false;
};

}  // namespace zandrel::linux_x11
