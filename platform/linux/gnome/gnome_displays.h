#pragma once

#include "platform/displays.h"
#include "platform/linux/gnome/remote_session.h"

namespace zandrel::linux::gnome {

// The logical monitors of Mutter's display configuration, in its order, numbered from 1; the primary
// one is the main display. DisplayConfig is asked rather than the Wayland outputs because it also
// names each monitor's connector, which the screen cast records monitors by.
class GnomeDisplays : public Displays {
public:
  explicit GnomeDisplays(RemoteSession& session) : session_(session) {}
  std::vector<Display> activeDisplays() override;
  uint32_t mainDisplayId() override;

private:
  RemoteSession& session_;
};

}  // namespace zandrel::linux::gnome
