#pragma once

#include "platform/platform.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_displays.h"
#include "platform/sim/sim_events.h"

namespace zandrel::sim {

// A whole simulated desktop in memory. Tests build a scene through the concrete parts, then hand
// platform() to the logic.
class SimDesktop {
public:
  SimDesktop() : events(clock), platform_{clock, displays, events} {}
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  Platform& platform() { return platform_; }

  SimClock clock;
  SimDisplays displays;
  SimEvents events;

private:
  Platform platform_;
};

}  // namespace zandrel::sim
