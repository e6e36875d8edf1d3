#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zandrel {

// One entry of the window server's list, each field as the server gave it (absent when missing).
// The logic decides what to keep.
struct WindowEntry {
  std::optional<int64_t> layer;   // 0 for normal windows; panels, docks, menus and overlays elsewhere
  std::optional<int64_t> number;  // the window number; valid only within 0 to 4294967295
  std::optional<std::string> ownerName;
  std::optional<int64_t> ownerPid;
  std::optional<std::string> name;
  std::optional<Rect> bounds;     // the frame in screen points
  std::optional<double> alpha;    // 0 (invisible) to 1 (opaque)
};

// The on-screen window list. Abstract so that tests can stack windows as they like.
class WindowList {
public:
  virtual ~WindowList() = default;
  // The windows on screen, front to back, without desktop elements; nothing when the window
  // server gives no list.
  virtual std::optional<std::vector<WindowEntry>> onScreenWindows() = 0;
};

}  // namespace zandrel
