#include "platform/linux/gnome/gnome_displays.h"

namespace zandrel::linux::gnome {

std::vector<Display> GnomeDisplays::activeDisplays() {
  MonitorLayout layout = session_.layout();
  std::vector<Display> out;
  uint32_t id = 0;
  for (const Monitor& m : layout.monitors()) out.push_back({++id, layout.toPoints(m.logical)});
  return out;
}

uint32_t GnomeDisplays::mainDisplayId() {
  MonitorLayout layout = session_.layout();
  uint32_t id = 0;
  for (const Monitor& m : layout.monitors()) {
    ++id;
    if (m.logical.origin() == layout.origin()) return id;
  }
  return 0;
}

}  // namespace zandrel::linux::gnome
