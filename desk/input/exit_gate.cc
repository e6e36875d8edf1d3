#include "desk/input/exit_gate.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace zandrel {

namespace {

// Pauses are taken in slices of this length at most, well within the main thread's grace time.
constexpr int64_t kSliceMs = 50;

}  // namespace

ExitGate::ExitGate(Events& events, Clock& clock, std::function<void()> letGo,
                   std::chrono::milliseconds mainThreadGrace)
    : events_(events), clock_(clock), letGo_(std::move(letGo)), mainThreadGrace_(mainThreadGrace) {}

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

void ExitGate::sleepMs(int64_t ms) {
  checkpoint();
  for (int64_t left = ms; left > 0; left -= kSliceMs) {
    clock_.sleepMs(std::min(left, kSliceMs));
    checkpoint();
  }
}

void ExitGate::checkpoint() {
  if (signal_.load() != 0) letGoAndDie();
}

void ExitGate::exitOnSignal(int signal) {
  signal_.store(signal);
  std::this_thread::sleep_for(mainThreadGrace_);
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
