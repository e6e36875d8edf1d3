#include "platform/linux/wayland/wayland_displays.h"

#include "platform/linux/wayland/layout.h"

namespace zandrel::linux::wayland {

std::vector<Display> WaylandDisplays::activeDisplays() {
  if (!wayland_.get()) return {};
  return Layout::of(wayland_.outputs()).displays();
}

uint32_t WaylandDisplays::mainDisplayId() {
  if (!wayland_.get()) return 0;
  return Layout::of(wayland_.outputs()).mainId();
}

}  // namespace zandrel::linux::wayland
