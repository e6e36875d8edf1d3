#pragma once

#include "platform/clock.h"

namespace zandrel::linux_x11 {

class LinuxClock : public Clock {
public:
  void sleepMs(int64_t ms) override;
  int64_t nowMs() override;
};

}  // namespace zandrel::linux_x11
