#include "platform/linux/x11/x11_displays.h"

namespace zandrel::linux::x11 {

std::vector<Display> X11Displays::activeDisplays() {
  std::vector<Monitor> monitors = x_.monitors();
  std::vector<Display> out;
  if (monitors.empty()) return out;
  const Monitor& main = monitors[X11Connection::mainIndex(monitors)];
  for (const Monitor& m : monitors) {
    out.push_back({m.id, Rect{static_cast<double>(m.x - main.x), static_cast<double>(m.y - main.y),
                              static_cast<double>(m.width), static_cast<double>(m.height)}});
  }
  return out;
}

uint32_t X11Displays::mainDisplayId() {
  std::vector<Monitor> monitors = x_.monitors();
  return monitors.empty() ? 0 : monitors[X11Connection::mainIndex(monitors)].id;
}

}  // namespace zandrel::linux::x11
