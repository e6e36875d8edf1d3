#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace zandrel::speech {

// A piece of work that can be cancelled before it runs; once cancelled it never runs.
class WorkItem {
public:
  explicit WorkItem(std::function<void()> job) : job_(std::move(job)) {}
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  // Runs the job unless the item was cancelled.
  void perform() {
    if (!cancelled_) job_();
  }

private:
  std::function<void()> job_;
  std::atomic<bool> cancelled_ = false;
};

// The main thread's queue: every piece of logic and every event write runs there, one at a time,
// so the logic's state needs no locks.
class MainQueue {
public:
  virtual ~MainQueue() = default;
  // Callable from any thread: runs the job on the main thread soon, in submission order.
  virtual void post(std::function<void()> job) = 0;
  // Runs the item on the main thread once ms milliseconds have passed, unless it is cancelled
  // first. Negative delays count as 0.
  virtual void after(int64_t ms, std::shared_ptr<WorkItem> item) = 0;
};

}  // namespace zandrel::speech
