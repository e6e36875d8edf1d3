#include "platform/linux/wayland/wayland_desktop.h"

namespace zandrel::linux::wayland {

std::unique_ptr<Connection> connectWlroots() {
  auto wayland = std::make_unique<Connection>();
  if (!wayland->get() || !missingProtocols(wayland->globals()).empty()) return nullptr;
  return wayland;
}

std::unique_ptr<CompositorFacts> compositorFacts() {
#if ZANDREL_COMPOSITOR_FACTS
  return connectCompositorFacts();
#else
  return nullptr;
#endif
}

}  // namespace zandrel::linux::wayland
