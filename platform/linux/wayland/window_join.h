#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/linux/wayland/compositor_facts.h"
#include "platform/linux/wayland/wayland_connection.h"

namespace zandrel::linux::wayland {

// One window as this backend lists it: the toplevel list's facts, with what the compositor's IPC
// adds where it has one. Rectangles are in layout coordinates.
struct WaylandWindow {
  uint32_t id = 0;       // the toplevel's id (Toplevel::id)
  std::string viewId;    // the compositor's own handle, "" when its IPC does not know the window
  std::string title;
  std::string appId;
  int32_t pid = 0;       // 0 when unknown
  std::optional<Rect> frame;
  std::optional<Rect> client;
  bool focused = false;
  bool minimized = false;
  bool visible = true;   // false on a hidden workspace or the scratchpad
};

// The toplevels joined with the compositor's views, front to back. A view belongs to the first
// toplevel not taken yet with the same app id and title, the focused one preferring the activated
// one; the order is the views' (the compositor's focus order), then the toplevels no view matched.
// Without views the activated toplevel comes first and the rest follow in the order they opened:
// the protocol tells no stacking. Toplevels whose first description has not arrived are left out.
std::vector<WaylandWindow> joinWindows(const std::list<Toplevel>& toplevels,
                                       const std::optional<std::vector<CompositorView>>& views);

}  // namespace zandrel::linux::wayland
