#include "platform/linux/wayland/wayland_desktop.h"

namespace zandrel::linux::wayland {

std::unique_ptr<Connection> connectWlroots(bool* answered) {
  auto wayland = std::make_unique<Connection>();
  if (answered) *answered = wayland->get() != nullptr;
  if (!wayland->get() || !missingProtocols(wayland->globals()).empty()) return nullptr;
  return wayland;
}

std::unique_ptr<CompositorFacts> compositorFacts() { return connectCompositorFacts(); }

}  // namespace zandrel::linux::wayland
