#include "desk/input/exit_gate.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace zandrel {

namespace {

// How long the main thread has to notice an exit before another thread lets go in its place: far
// longer than any pause between two input events.
constexpr auto kMainThreadGrace = std::chrono::milliseconds(300);

}  // namespace

ExitGate::ExitGate(Events& events, Clock& clock, std::function<void()> letGo)
    : events_(events), clock_(clock), letGo_(std::move(letGo)) {}

std::optional<Point> ExitGate::pointer() {
  checkpoint();
  std::lock_guard lock(gate_);
  return events_.pointer();
}

bool ExitGate::post(const InputEvent& event) {
  checkpoint();
  std::lock_guard lock(gate_);
  return events_.post(event);
}

void ExitGate::restoreKeyboard() {
  std::lock_guard lock(gate_);
  events_.restoreKeyboard();
}

// Pauses end early when an exit is asked for, so a long wait does not hold the exit up.
void ExitGate::sleepMs(int64_t ms) {
  checkpoint();
  {
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return signal_.load() != 0; });
  }
  checkpoint();
}

void ExitGate::checkpoint() {
  if (signal_.load() != 0) letGoAndDie();
}

void ExitGate::exitOnSignal(int signal) {
  {
    std::lock_guard lock(wakeMutex_);
    signal_.store(signal);
  }
  wake_.notify_all();
  std::this_thread::sleep_for(kMainThreadGrace);
  letGoAndDie();
}

// The gate is never opened again: the process ends holding it.
void ExitGate::letGoAndDie() {
  gate_.lock();
  letGo_();
  int signal = signal_.load();
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  _exit(128 + signal);
}

}  // namespace zandrel
