#pragma once

#include <cstdint>

namespace zandrel {

// Time as the logic sees it. Abstract so that the simulated desktop can run on a virtual clock and a
// ten-second wait costs a test nothing.
class Clock {
public:
  virtual ~Clock() = default;
  // Blocks for ms milliseconds; callers have already clamped ms to 0..4294967.
  virtual void sleepMs(int64_t ms) = 0;
  // Milliseconds on a monotonic clock with an arbitrary start.
  virtual int64_t nowMs() = 0;
};

}  // namespace zandrel
