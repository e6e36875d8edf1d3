#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/linux/system/app_names.h"
#include "platform/linux/wayland/compositor_facts.h"
#include "platform/linux/wayland/layout.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "platform/linux/wayland/window_join.h"
#include "platform/windows.h"

namespace zandrel::linux::wayland {

// The toplevel list joined with the compositor's views (see joinWindows), read afresh every call.
// Without the compositor's IPC (facts is nullptr, or it does not answer) windows have a title and an
// app id but no frame or pid: the protocols tell a client neither.
class WaylandWindows : public WindowList {
public:
  WaylandWindows(Connection& wayland, AppNames& names, CompositorFacts* facts)
      : wayland_(wayland), names_(names), facts_(facts) {}

  std::optional<std::vector<WindowEntry>> onScreenWindows() override;

  // Every window front to back, hidden ones included; nothing when no compositor answers.
  std::optional<std::vector<WaylandWindow>> windows();
  // The pid behind the activated window; 0 when none is or its pid is unknown. Cheap enough to ask
  // before every typed character: the compositor's IPC is asked only about a window not seen before.
  int32_t focusedPid();
  // The application's name as a dock shows it.
  std::string ownerOf(const WaylandWindow& window);
  // Brings the window forward and gives it the focus; false when it is gone or the compositor refused.
  bool activate(uint32_t id);
  // The layout the frames are measured in, as of the last windows().
  const Layout& layout() const { return layout_; }
  CompositorFacts* facts() const { return facts_; }

private:
  Connection& wayland_;
  AppNames& names_;
  CompositorFacts* facts_;
  Layout layout_;
  std::map<uint32_t, int32_t> pids_;  // by toplevel id, as the IPC told them; a window keeps its pid
};

}  // namespace zandrel::linux::wayland
