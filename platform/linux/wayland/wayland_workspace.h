#pragma once

#include "platform/linux/wayland/wayland_windows.h"
#include "platform/workspace.h"

namespace zandrel::linux::wayland {

// The applications with a user interface are the processes behind the toplevels; the frontmost is
// the one behind the focused window; activating one activates its frontmost window. Pids come from
// the compositor's IPC: without it no application is known to run. Installed applications and the
// launcher are the desktop's, as on X11.
class WaylandWorkspace : public Workspace {
public:
  explicit WaylandWorkspace(WaylandWindows& windows, AppNames& names) : windows_(windows), names_(names) {}
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(int32_t pid) override;
  int32_t frontmostPid() override;
  void activate(int32_t pid) override;
  std::vector<InstalledApp> installedApplications() override;
  std::string openCommand() override;

private:
  WaylandWindows& windows_;
  AppNames& names_;
};

}  // namespace zandrel::linux::wayland
