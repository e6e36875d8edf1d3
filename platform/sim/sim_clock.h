#pragma once

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace zandrel::sim {

// A virtual clock: sleeping advances it at once, so timing rules are asserted exactly.
class SimClock : public Clock {
public:
  void sleepMs(int64_t ms) override;
  int64_t nowMs() override { return now_; }

  // Test controls.
  void advance(int64_t ms) { now_ += ms; }
  // Every sleep asked for, in order.
  const std::vector<int64_t>& sleeps() const { return sleeps_; }

private:
  int64_t now_ = 0;
  std::vector<int64_t> sleeps_;
};

}  // namespace zandrel::sim
