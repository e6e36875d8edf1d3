#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/linux/modules/display_server.h"

namespace zandrel::linux::atspi {

// An accessible top-level window as far as matching needs it.
struct AccessibleWindow {
  int32_t pid = 0;
  // Where its toolkit says it is, in screen points; nothing when it is not placed or not showing.
  std::optional<Rect> area;
  // The toolkit places the window at its own origin, so only its size tells it from others.
  bool sizeOnly = false;
};

// Pairs accessible windows with the display server's windows. A toolkit knows a window's client
// area only; the display server knows its frame with the decorations, the client area, and the whole
// surface with client-side shadows. Each accessible window takes the window of the same process whose
// frame, client area or surface lies closest to its area, closest pairs first; pairs further apart
// than a slack are different windows, unless the process shows one window alone. Returns the
// matched window's id for each accessible window, in order, or 0 where none matched.
std::vector<ServerWindowId> matchWindows(const std::vector<AccessibleWindow>& windows,
                                         const std::vector<ServerWindow>& server);

// The windows in stacking order: each by its matched id's place among `stacking` (front to back),
// windows without a place last, in their own order otherwise.
std::vector<size_t> stackingOrder(const std::vector<ServerWindowId>& matched,
                                  const std::vector<ServerWindowId>& stacking);

}  // namespace zandrel::linux::atspi
