#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zandrel::linux::wayland {

// One toplevel view as the compositor's own IPC describes it. Rectangles are in the compositor's
// layout coordinates (logical pixels, the origin where the compositor puts it), not screen points.
struct CompositorView {
  std::string id;               // the compositor's own handle for the view, stable while it lives
  std::string appId;            // the Wayland app id, or the X11 class under XWayland
  std::string title;
  int32_t pid = 0;              // 0 when the compositor does not know it
  std::optional<Rect> frame;    // the view with its decorations
  std::optional<Rect> client;   // the client's own surface area
  bool focused = false;
  bool visible = true;          // false for views on a hidden workspace or scratchpad
  bool minimized = false;
};

// What a client cannot learn through the Wayland protocols but a compositor's IPC tells: geometry,
// pids and stacking. Implemented over sway's and Hyprland's sockets; a compositor without such an
// IPC has none, and its windows are listed with the facts the protocols give.
class CompositorFacts {
public:
  virtual ~CompositorFacts() = default;
  // The compositor's name as a user knows it ("sway", "Hyprland").
  virtual std::string name() const = 0;
  // The views, front to back where the compositor tells the order (the focused one first, then by
  // its focus history), else in its tree order. Nothing when the IPC does not answer.
  virtual std::optional<std::vector<CompositorView>> views() = 0;
  // Brings the view forward and focuses it by the compositor's own command; false when it refused.
  virtual bool focus(const std::string& id) = 0;
};

// The facts of the compositor this session runs, found from the environment (SWAYSOCK,
// HYPRLAND_INSTANCE_SIGNATURE with XDG_RUNTIME_DIR); nullptr when there is no IPC to ask.
std::unique_ptr<CompositorFacts> connectCompositorFacts();

}  // namespace zandrel::linux::wayland
