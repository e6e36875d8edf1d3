#include "platform/linux/wayland/window_join.h"

#include <algorithm>

namespace zandrel::linux::wayland {

namespace {

WaylandWindow fromToplevel(const Toplevel& t) {
  WaylandWindow w;
  w.id = t.id;
  w.title = t.title;
  w.appId = t.appId;
  w.focused = t.activated;
  w.minimized = t.minimized;
  return w;
}

void addView(WaylandWindow& w, const CompositorView& view) {
  w.viewId = view.id;
  w.pid = view.pid;
  w.frame = view.frame;
  w.client = view.client;
  w.focused = view.focused;
  w.minimized = w.minimized || view.minimized;
  w.visible = view.visible;
}

}  // namespace

std::vector<WaylandWindow> joinWindows(const std::list<Toplevel>& toplevels,
                                       const std::optional<std::vector<CompositorView>>& views) {
  std::vector<const Toplevel*> open;
  for (const Toplevel& t : toplevels) {
    if (t.announced) open.push_back(&t);
  }
  std::vector<WaylandWindow> out;
  if (views) {
    for (const CompositorView& view : *views) {
      auto same = [&](const Toplevel* t) { return t && t->appId == view.appId && t->title == view.title; };
      auto match = std::find_if(open.begin(), open.end(), [&](const Toplevel* t) {
        return same(t) && t->activated == view.focused;
      });
      if (match == open.end()) match = std::find_if(open.begin(), open.end(), same);
      if (match == open.end()) continue;
      out.push_back(fromToplevel(**match));
      addView(out.back(), view);
      *match = nullptr;
    }
  }
  std::stable_partition(open.begin(), open.end(), [](const Toplevel* t) { return t && t->activated; });
  for (const Toplevel* t : open) {
    if (t) out.push_back(fromToplevel(*t));
  }
  return out;
}

}  // namespace zandrel::linux::wayland
