#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "platform/clock.h"
#include "platform/events.h"

namespace zandrel {

// Stands between the logic and the platform's input and clock so that a request to end the process,
// made on another thread (a termination signal), lets go of every held key and button before the
// process ends, and never while an event is half posted. The main thread notices the request at its
// next event or pause (typing pauses every 4 ms) and lets go itself; a main thread that is idle or
// busy elsewhere gets a moment to notice, then the requesting thread lets go in its place. Whoever
// lets go keeps the gate shut, so no input follows.
class ExitGate : public Events, public Clock {
public:
  // How long the main thread has to notice an exit before another thread lets go in its place: far
  // longer than a pause slice, so a main thread that is typing or clicking always lets go itself.
  static constexpr std::chrono::milliseconds kMainThreadGrace{300};

  // letGo posts its releases to `events` directly, never through the gate.
  ExitGate(Events& events, Clock& clock, std::function<void()> letGo,
           std::chrono::milliseconds mainThreadGrace = kMainThreadGrace);

  std::optional<Point> pointer() override;
  bool post(const InputEvent& event) override;
  void restoreKeyboard() override;
  // Pauses on the platform's clock in slices, so that a long wait notices an exit soon.
  void sleepMs(int64_t ms) override;
  int64_t nowMs() override { return clock_.nowMs(); }

  // From any thread but the main one: lets go (here or on the main thread) and ends the process as
  // the signal would have. Does not return.
  [[noreturn]] void exitOnSignal(int signal);

private:
  [[noreturn]] void letGoAndDie();
  void checkpoint();

  Events& events_;
  Clock& clock_;
  std::function<void()> letGo_;
  std::chrono::milliseconds mainThreadGrace_;
  std::mutex gate_;
  std::atomic<int> signal_ = 0;
};

}  // namespace zandrel
