#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/clock.h"

namespace zandrel::sim {

// A virtual clock: sleeping advances it at once, so timing rules are asserted exactly. Things the
// desktop does by itself later (a window that opens two seconds after a launch) are scheduled on
// it and happen while the logic sleeps past their time.
class SimClock : public Clock {
public:
  void sleepMs(int64_t ms) override;
  int64_t nowMs() override { return now_; }

  // Test controls.
  void advance(int64_t ms);
  // Runs the action once the clock reaches now + ms, in time order with other such actions.
  void after(int64_t ms, std::function<void()> action) { due_.emplace(now_ + ms, std::move(action)); }
  // Every sleep asked for, in order.
  const std::vector<int64_t>& sleeps() const { return sleeps_; }

private:
  int64_t now_ = 0;
  std::vector<int64_t> sleeps_;
  std::multimap<int64_t, std::function<void()>> due_;
};

}  // namespace zandrel::sim
