#pragma once

#include "platform/displays.h"
#include "platform/linux/x11/x11_connection.h"

namespace zandrel::linux::x11 {

// Displays are the RandR monitors, in screen points: root pixels shifted so that the main
// monitor's top-left is (0, 0). One X pixel is one point.
class X11Displays : public Displays {
public:
  explicit X11Displays(X11Connection& x) : x_(x) {}
  std::vector<Display> activeDisplays() override;
  uint32_t mainDisplayId() override;

private:
  X11Connection& x_;
};

}  // namespace zandrel::linux::x11
