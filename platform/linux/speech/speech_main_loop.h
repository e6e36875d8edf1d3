#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/speech/monotonic_clock.h"
#include "platform/speech/main_queue.h"

namespace zandrel::speech::linux {

// The real time of the machine, on the monotonic clock.
class SteadyClock : public MonotonicClock {
public:
  int64_t nowMs() override;
};

// The main thread's event loop: jobs in submission order and delayed work items, run one at a time
// on the thread that calls run.
class SpeechMainLoop : public MainQueue {
public:
  explicit SpeechMainLoop(MonotonicClock& clock) : clock_(clock) {}
  void post(std::function<void()> job) override;
  void after(int64_t ms, std::shared_ptr<WorkItem> item) override;

  // Runs jobs and due work items until stop is called; the program never calls stop, since it
  // ends only through an exit.
  void run();
  void stop();

private:
  // The next piece of work, waiting for it; empty once stopped.
  std::function<void()> next();

  MonotonicClock& clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::map<std::pair<int64_t, uint64_t>, std::shared_ptr<WorkItem>> timers_;
  uint64_t nextSequence_ = 0;
  bool stopped_ = false;
};

}  // namespace zandrel::speech::linux
