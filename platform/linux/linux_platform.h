#pragma once

#include "platform/linux/linux_clock.h"
#include "platform/linux/x11_capture.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_displays.h"
#include "platform/platform.h"

namespace zandrel::linux_x11 {

// The real desktop: X11 for the screen, windows and input.
class LinuxDesktop {
public:
  LinuxDesktop() : displays_(x_), capture_(x_), platform_{clock_, displays_, capture_} {}
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  Platform& platform() { return platform_; }

private:
  X11Connection x_;
  LinuxClock clock_;
  X11Displays displays_;
  X11Capture capture_;
  Platform platform_;
};

}  // namespace zandrel::linux_x11
