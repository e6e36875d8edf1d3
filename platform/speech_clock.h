#pragma once

#include <cstdint>

namespace zandrel::speech {

// Time as the dictation program sees it. Abstract so that the simulation runs on a virtual clock
// and the silence end-point and the wait for the final result are asserted to the millisecond.
class SpeechClock {
public:
  virtual ~SpeechClock() = default;
  // Milliseconds on a monotonic clock with an arbitrary start.
  virtual int64_t nowMs() = 0;
};

}  // namespace zandrel::speech
