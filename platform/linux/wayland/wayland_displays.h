#pragma once

#include "platform/displays.h"
#include "platform/linux/wayland/wayland_connection.h"

namespace zandrel::linux::wayland {

// The compositor's outputs in screen points (see Layout).
class WaylandDisplays : public Displays {
public:
  explicit WaylandDisplays(Connection& wayland) : wayland_(wayland) {}
  std::vector<Display> activeDisplays() override;
  uint32_t mainDisplayId() override;

private:
  Connection& wayland_;
};

}  // namespace zandrel::linux::wayland
