#include "platform/linux/wayland/wayland_windows.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace zandrel::linux::wayland {

std::optional<std::vector<WaylandWindow>> WaylandWindows::windows() {
  // A round trip first, so that toplevels opened or retitled a moment ago are in the list.
  if (!wayland_.get() || !wayland_.roundTrip()) return std::nullopt;
  layout_ = Layout::of(wayland_.outputs());
  std::optional<std::vector<CompositorView>> views;
  if (facts_) views = facts_->views();
  std::vector<WaylandWindow> joined = joinWindows(wayland_.toplevels(), views);
  if (pids_.size() > 4 * joined.size() + 64) pids_.clear();
  for (const WaylandWindow& w : joined) {
    if (w.pid > 0) pids_[w.id] = w.pid;
  }
  return joined;
}

int32_t WaylandWindows::focusedPid() {
  if (!wayland_.get()) return 0;
  uint32_t active = 0;
  for (const Toplevel& t : wayland_.toplevels()) {
    if (t.activated) active = t.id;
  }
  if (active == 0) return 0;
  if (auto known = pids_.find(active); known != pids_.end()) return known->second;
  for (const WaylandWindow& w : windows().value_or(std::vector<WaylandWindow>{})) {
    if (w.id == active) return w.pid;
  }
  return 0;
}

std::string WaylandWindows::ownerOf(const WaylandWindow& window) {
  // A Wayland app id is what X11 spreads over the GTK application id and the window class: usually
  // the name of the app's desktop entry.
  return names_.nameFor({window.appId, window.appId, window.appId, window.pid});
}

std::optional<std::vector<WindowEntry>> WaylandWindows::onScreenWindows() {
  std::optional<std::vector<WaylandWindow>> all = windows();
  if (!all) return std::nullopt;
  std::vector<WindowEntry> entries;
  for (const WaylandWindow& w : *all) {
    if (w.minimized || !w.visible) continue;
    WindowEntry entry;
    entry.layer = 0;
    entry.number = w.id;
    entry.ownerName = ownerOf(w);
    if (w.pid > 0) entry.ownerPid = w.pid;
    entry.name = w.title;
    if (w.frame) entry.bounds = layout_.toPoints(*w.frame);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The protocol's activation works on any wlroots compositor; the compositor's own command is the
// fallback for one that ignores it.
bool WaylandWindows::activate(uint32_t id) {
  if (!wayland_.get()) return false;
  const Toplevel* toplevel = wayland_.toplevel(id);
  if (!toplevel) return false;
  if (wayland_.globals().seat) {
    send(toplevel->handle, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_ACTIVATE, nullptr, 0, 0, wayland_.globals().seat);
    return wayland_.roundTrip();
  }
  std::optional<std::vector<WaylandWindow>> all = facts_ ? windows() : std::nullopt;
  if (!all) return false;
  for (const WaylandWindow& w : *all) {
    if (w.id == id && !w.viewId.empty()) return facts_->focus(w.viewId);
  }
  return false;
}

}  // namespace zandrel::linux::wayland
