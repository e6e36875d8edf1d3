#include "platform/sim/sim_clock.h"

#include <algorithm>

namespace zandrel::sim {

void SimClock::sleepMs(int64_t ms) {
  sleeps_.push_back(ms);
  advance(ms);
}

void SimClock::advance(int64_t ms) {
  int64_t until = now_ + ms;
  // An action may schedule another; each runs at its own time.
  while (!due_.empty() && due_.begin()->first <= until) {
    auto next = due_.extract(due_.begin());
    now_ = std::max(now_, next.key());
    next.mapped()();
  }
  now_ = until;
}

}  // namespace zandrel::sim
