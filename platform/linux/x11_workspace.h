#pragma once

#include "platform/linux/x11_connection.h"
#include "platform/workspace.h"

namespace zandrel::linux_x11 {

// Running applications are the processes that own managed windows; the frontmost is the owner of
// the active window.
class X11Workspace : public Workspace {
public:
  explicit X11Workspace(X11Connection& x) : x_(x) {}
  std::vector<RunningApp> runningApplications() override { return {}; }
  std::optional<RunningApp> application(int32_t) override { return std::nullopt; }
  int32_t frontmostPid() override { return 0; }
  void activate(int32_t) override {}

private:
  [[maybe_unused]] X11Connection& x_;
};

}  // namespace zandrel::linux_x11
