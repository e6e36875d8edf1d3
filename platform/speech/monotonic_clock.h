#pragma once

#include <cstdint>

namespace zandrel::speech {

// The dictation program's time source: it only tells the time and never sleeps, since every wait
// of the dictation program is a delayed item on its main queue. (The tool server's Clock also
// sleeps; the two programs share nothing.) Abstract so that the simulation runs on a virtual
// clock and the silence end-point and the wait for the final result are asserted to the
// millisecond.
class MonotonicClock {
public:
  virtual ~MonotonicClock() = default;
  // Milliseconds on a monotonic clock with an arbitrary start.
  virtual int64_t nowMs() = 0;
};

}  // namespace zandrel::speech
