#pragma once

#include "platform/linux/x11_connection.h"
#include "platform/windows.h"

namespace zandrel::linux_x11 {

// The window list of an EWMH window manager, front to back.
class X11Windows : public WindowList {
public:
  explicit X11Windows(X11Connection& x) : x_(x) {}
  std::optional<std::vector<WindowEntry>> onScreenWindows() override;

private:
  X11Connection& x_;
};

}  // namespace zandrel::linux_x11
