#pragma once

#include "platform/linux/system/app_names.h"
#include "platform/linux/x11/x11_ewmh.h"
#include "platform/workspace.h"

namespace zandrel::linux::x11 {

// The applications with a user interface are the processes that own the window manager's
// clients; the frontmost is the owner of the active window; activating one activates its
// frontmost window. Installed applications are the desktop entries menus show; they are opened by
// the launcher program installed beside the tool server.
class X11Workspace : public Workspace {
public:
  X11Workspace(Ewmh& ewmh, AppNames& names) : ewmh_(ewmh), names_(names) {}
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(int32_t pid) override;
  int32_t frontmostPid() override;
  void activate(int32_t pid) override;
  std::vector<InstalledApp> installedApplications() override;
  std::string openCommand() override;

private:
  Ewmh& ewmh_;
  AppNames& names_;
};

}  // namespace zandrel::linux::x11
