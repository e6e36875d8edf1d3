#include "platform/linux/linux_clock.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace zandrel::linux_x11 {

void LinuxClock::sleepMs(int64_t ms) {
  if (ms <= 0) return;
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int64_t LinuxClock::nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace zandrel::linux_x11
