#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace zandrel::linux {

class LinuxClock : public Clock {
public:
  // Ends on time: never before ms have passed, and only as late as reading the clock takes.
  void sleepMs(int64_t ms) override;
  int64_t nowMs() override;

private:
  // How late the kernel lately woke this process after the time it asked for, in nanoseconds.
  std::atomic<int64_t> lateNs_ = 0;
};

}  // namespace zandrel::linux
