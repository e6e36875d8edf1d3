#include "platform/linux/speech/speech_main_loop.h"

#include <algorithm>
#include <chrono>

namespace zandrel::speech::linux {

namespace {

// A deadline this far away is as good as never, and keeps the arithmetic clear of overflow.
constexpr int64_t kLongestDelayMs = int64_t{1} << 40;

}  // namespace

int64_t SteadyClock::nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SpeechMainLoop::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SpeechMainLoop::after(int64_t ms, std::shared_ptr<WorkItem> item) {
  int64_t due = clock_.nowMs() + std::clamp<int64_t>(ms, 0, kLongestDelayMs);
  {
    std::lock_guard lock(mutex_);
    // The sequence number keeps items with equal deadlines apart, in the order they were added.
    timers_.emplace(std::pair{due, nextSequence_++}, std::move(item));
  }
  wake_.notify_one();
}

void SpeechMainLoop::run() {
  while (std::function<void()> work = next()) work();
}

void SpeechMainLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_one();
}

std::function<void()> SpeechMainLoop::next() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Checked first, so work still queued at a stop is not run.
    if (stopped_) return nullptr;
    if (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      return job;
    }
    int64_t now = clock_.nowMs();
    if (!timers_.empty() && timers_.begin()->first.first <= now) {
      std::shared_ptr<WorkItem> item = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
      return [item] { item->perform(); };
    }
    if (timers_.empty()) {
      wake_.wait(lock);
    } else {
      // An early wake-up does no harm, as the loop checks everything again.
      wake_.wait_for(lock, std::chrono::milliseconds(timers_.begin()->first.first - now));
    }
  }
}

}  // namespace zandrel::speech::linux
