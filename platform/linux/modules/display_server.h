#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace zandrel::linux {

// The display server's handle of a top-level window (an X window, a compositor's view); 0 is none.
using ServerWindowId = uint64_t;

// One top-level window as the display server knows it, in screen points.
struct ServerWindow {
  ServerWindowId id = 0;
  bool exists = false;  // false when the window went away while it was being read
  int32_t pid = 0;      // 0 when the display server cannot tell
  Rect frame;           // with the window manager's decorations
  Rect client;          // the client area alone
  Rect surface;         // the whole client surface, shadows of client-side decorations included
};

// What the accessibility layer asks of the display server: it lives in the session module and the
// display-server code in the executable, so it reaches the windows through this interface only and the
// module holds no second copy of any connection or window state.
class DisplayServer {
public:
  virtual ~DisplayServer() = default;
  // Where the toolkits' screen coordinates put the main display's top-left corner.
  virtual Point mainOrigin() = 0;
  // Whether toolkits report control positions relative to their own window rather than the screen
  // (as they must on Wayland, where a client does not know where its window is).
  virtual bool windowRelativePositions() = 0;
  // The windows front to back.
  virtual std::vector<ServerWindowId> stacking() = 0;
  virtual void activate(ServerWindowId window) = 0;
  virtual void raise(ServerWindowId window) = 0;
  // The pid of the client whose window is active; 0 when none.
  virtual int32_t activeClientPid() = 0;
  // Every window with what it tells, on screen or not.
  virtual std::vector<ServerWindow> windows() = 0;
  // What these windows tell, in the same order.
  virtual std::vector<ServerWindow> windows(const std::vector<ServerWindowId>& ids) = 0;
};

}  // namespace zandrel::linux
