#include "desk/server/wakeup.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zandrel {

namespace {

// About a microsecond or two: long enough to catch a reply the other thread is about to post
// (a ping takes less), short enough that losing the race costs nothing measurable.
constexpr int kSpinRounds = 64;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void sleepWhile(std::atomic<uint32_t>& word, uint32_t seen) {
#if defined(__linux__)
  // The kernel re-checks the word before sleeping, so a notify between our check and the sleep is
  // never lost. Spurious returns (signals) are handled by the caller's loop.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
  word.wait(seen, std::memory_order_acquire);
#endif
}

void wakeOne(std::atomic<uint32_t>& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
  word.notify_one();
#endif
}

}  // namespace

void Wakeup::wait(uint32_t seen) {
  for (int round = 0; round < kSpinRounds; ++round) {
    if (count_.load(std::memory_order_acquire) != seen) return;
    relax();
  }
  while (count_.load(std::memory_order_acquire) == seen) {
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    sleepWhile(count_, seen);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }
}

void Wakeup::notify() {
  count_.fetch_add(1, std::memory_order_seq_cst);
  // Skips the system call when no one sleeps; the seq_cst pair with wait() makes sure a waiter
  // that registered before this load is woken.
  if (sleepers_.load(std::memory_order_seq_cst) != 0) wakeOne(count_);
}

}  // namespace zandrel
