/*
 * Runs all work from a map ordered by due time and then by submission number, setting the clock to
 * each entry's time just before it runs.
 */
#include "platform/sim/speech/speech_sim_loop.h"

#include <algorithm>

namespace zandrel::speech::sim {

void SimSpeechLoop::post(std::function<void()> job) { at(now_, std::move(job)); }

void SimSpeechLoop::after(int64_t ms, std::shared_ptr<WorkItem> item) {
  ms = std::max<int64_t>(ms, 0);
  // Tests against the room left before adding, since the sum itself could overflow; a delay too
  // long becomes INT64_MAX.
  int64_t due = ms > INT64_MAX - now_ ? INT64_MAX : now_ + ms;
  at(due, [item = std::move(item)] { item->perform(); });
}

void SimSpeechLoop::at(int64_t ms, std::function<void()> fn) {
  // A past time is raised to now_, so the clock cannot run backwards.
  entries_.emplace(std::pair{std::max(ms, now_), nextSequence_++}, std::move(fn));
}

void SimSpeechLoop::runUntil(int64_t ms) {
  while (!exitStatus && !entries_.empty() && entries_.begin()->first.first <= ms) {
    auto first = entries_.begin();
    now_ = first->first.first;
    // Taken out of the map before the call, because the job may add work or throw and must not run
    // again.
    std::function<void()> fn = std::move(first->second);
    entries_.erase(first);
    try {
      fn();
    } catch (const SimExit&) {
      // The process is gone; whatever else was due never happens.
    }
  }
  // run() passes INT64_MAX, which must leave the clock at the last job run.
  if (!exitStatus && ms != INT64_MAX) now_ = std::max(now_, ms);
}

}  // namespace zandrel::speech::sim
