#include "platform/linux/system/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zandrel::linux {
namespace {

// A pause that wakes early to wait out its end awake must still never end before its time, whatever
// lateness it has learnt from the pauses before it.
TEST(LinuxClock, APauseNeverEndsEarly) {
  LinuxClock clock;
  for (int round = 0; round < 3; ++round) {
    for (int64_t ms : {4, 1, 10, 4, 0, 4}) {
      auto start = std::chrono::steady_clock::now();
      clock.sleepMs(ms);
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms)) << ms;
    }
  }
}

}  // namespace
}  // namespace zandrel::linux
