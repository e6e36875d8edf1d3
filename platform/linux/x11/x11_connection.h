#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zandrel::linux::x11 {

// A monitor in X root pixels, the unit of every X11 request.
struct Monitor {
  uint32_t id = 0;  // the RandR monitor's name atom, stable while the server runs
  bool primary = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Every X round trip waits at most this long. A server that stays silent longer is frozen or
// wedged, and counts as gone: the tool gets its error sentence instead of waiting with it.
inline constexpr int kRoundTripLimitMs = 3000;

// The reply (or error) to one request, waited for at most kRoundTripLimitMs; xcb itself would wait
// for ever. On time-out the connection's socket is shut down, so that every later request on it
// fails at once and X11Connection::get() connects anew. nullptr on error, time-out or a lost
// connection.
void* awaitReplyTo(xcb_connection_t* c, unsigned int sequence, xcb_generic_error_t** error);

template <typename Reply, typename Cookie>
Reply* awaitReply(xcb_connection_t* c, Cookie cookie, xcb_generic_error_t** error) {
  return static_cast<Reply*>(awaitReplyTo(c, cookie.sequence, error));
}

// xcb_request_check with the same limit. A time-out or a lost connection comes back as an error
// (code 0), never as success. The caller frees the error.
xcb_generic_error_t* checkRequest(xcb_connection_t* c, xcb_void_cookie_t cookie);

struct PendingConnect;

// The one connection to the X server, shared by every X11 part of the backend. It is made on
// first use and made again after the server went away, so a server started later is still found.
// All X errors come back as values through xcb; nothing is printed.
class X11Connection {
public:
  X11Connection() = default;
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // nullptr when no X server can be reached, or none answered within the round-trip limit; throws
  // WaylandSession when none is named because the session runs Wayland, so that callers report that
  // instead of an empty desktop.
  xcb_connection_t* get();
  // Counts the connections made, starting at 1; 0 before the first. Whatever is cached per
  // connection is keyed on this: a new connection may well be allocated where the old one was.
  uint64_t generation() const { return generation_; }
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
  xcb_connection_t* connect(const std::string& display, int& screenNumber);
  bool adopt(xcb_connection_t* fresh, int screenNumber);

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t root_ = 0;
  bool haveRandr_ = false;
  bool haveMonitors_ = false;
  uint64_t generation_ = 0;
  // A connection attempt that has not finished within the limit: the server accepted the socket
  // but has not sent its greeting. The next get() waits on it again rather than starting another.
  std::shared_ptr<PendingConnect> pending_;
};

}  // namespace zandrel::linux::x11
