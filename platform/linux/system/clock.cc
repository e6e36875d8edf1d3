#include "platform/linux/system/clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace zandrel::linux {

namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// The most a pause waits out awake: a machine whose wake-ups are later than this is too loaded for
// spinning to win anything back.
constexpr int64_t kMostAwakeNs = 300'000;
// Asked-for wake-ups come this much earlier than the lateness seen, so that most pauses end awake.
constexpr int64_t kMarginNs = 20'000;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// steady_clock is CLOCK_MONOTONIC, so its time points are absolute times for clock_nanosleep.
void sleepUntil(steady_clock::time_point when) {
  int64_t ns = std::chrono::duration_cast<nanoseconds>(when.time_since_epoch()).count();
  if (ns <= 0) return;
  timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

}  // namespace

// The kernel wakes a sleeper some time after the moment asked for (tens to hundreds of
// microseconds on a virtual machine), which every 4 ms pause of typing would add. So the sleep
// asks to be woken that much before the deadline, as lately seen, and waits out the rest awake.
void LinuxClock::sleepMs(int64_t ms) {
  if (ms <= 0) return;
  auto deadline = steady_clock::now() + std::chrono::milliseconds(ms);
  int64_t early = std::min(lateNs_.load(std::memory_order_relaxed) + kMarginNs, kMostAwakeNs);
  auto wakeAt = deadline - nanoseconds(early);
  sleepUntil(wakeAt);
  auto woke = steady_clock::now();
  int64_t late = std::chrono::duration_cast<nanoseconds>(woke - wakeAt).count();
  int64_t seen = lateNs_.load(std::memory_order_relaxed);
  lateNs_.store(seen + (std::min(late, kMostAwakeNs) - seen) / 4, std::memory_order_relaxed);
  while (steady_clock::now() < deadline) relax();
}

int64_t LinuxClock::nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace zandrel::linux
