#include "platform/sim/sim_clock.h"

namespace zandrel::sim {

void SimClock::sleepMs(int64_t ms) {
  sleeps_.push_back(ms);
  now_ += ms;
}

}  // namespace zandrel::sim
