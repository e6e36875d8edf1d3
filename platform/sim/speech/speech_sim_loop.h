#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/speech/monotonic_clock.h"
#include "platform/speech/main_queue.h"

namespace zandrel::speech::sim {

// Thrown by the simulated process's exit so that nothing after an exit runs, just as in a real
// process; the loop catches it and stops.
struct SimExit {
  int status;
};

// The main queue and every other thread of the simulated process on one virtual timeline. Work
// runs in time order (submission order within the same millisecond), and the clock jumps to each
// piece of work as it runs, so a 3-second wait costs nothing and is asserted exactly.
class SimSpeechLoop : public MainQueue, public MonotonicClock {
public:
  void post(std::function<void()> job) override;
  void after(int64_t ms, std::shared_ptr<WorkItem> item) override;
  int64_t nowMs() override { return now_; }

  // Test controls.
  // Runs fn at virtual time ms (or now, if that has passed), as another thread would: a platform
  // callback, the command reader.
  void at(int64_t ms, std::function<void()> fn);
  // Runs work in time order until nothing is left or the process has exited.
  void run() { runUntil(INT64_MAX); }
  // The same, but leaves work due after ms waiting, with the clock at ms.
  void runUntil(int64_t ms);
  bool hasPendingWork() const { return !entries_.empty(); }
  // Set by the simulated process when it exits.
  std::optional<int> exitStatus;

private:
  std::map<std::pair<int64_t, uint64_t>, std::function<void()>> entries_;
  int64_t now_ = 0;
  uint64_t nextSequence_ = 0;
};

}  // namespace zandrel::speech::sim
