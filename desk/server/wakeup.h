#pragma once

#include <atomic>
#include <cstdint>

namespace zandrel {

// A counter that one thread bumps and another sleeps on until it moves: the cheapest hand-off
// between the reader and the main thread. The waiter spins only a few microseconds before it
// sleeps in the kernel, so a busy machine loses no time slice to it and a quiet one no core.
class Wakeup {
public:
  // The count to pass to wait(): read it before checking whatever the notifier will change.
  uint32_t seen() const { return count_.load(std::memory_order_acquire); }
  // Returns once the count differs from `seen` (at once if it already does).
  void wait(uint32_t seen);
  void notify();

private:
  std::atomic<uint32_t> count_ = 0;
  std::atomic<uint32_t> sleepers_ = 0;
};

}  // namespace zandrel
