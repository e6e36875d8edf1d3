#include "desk/waiting/wait_for.h"

#include <algorithm>

#include "desk/base/sleep.h"

namespace zandrel {

namespace {

Json outcome(bool met, int64_t afterMs, Json details) {
  Json result{{"met", met}, {"afterMs", afterMs}};
  for (auto& [key, value] : details.items()) result[key] = std::move(value);
  return result;
}

}  // namespace

Json waitFor(Platform& platform, Condition& condition, int64_t timeoutMs) {
  int64_t start = platform.clock.nowMs();
  for (;;) {
    std::optional<Json> matched = condition.check();
    int64_t elapsed = platform.clock.nowMs() - start;
    if (matched) return outcome(true, elapsed, std::move(*matched));
    if (elapsed >= timeoutMs) return outcome(false, elapsed, condition.notMet());
    sleepMs(platform, std::min(condition.intervalMs(), timeoutMs - elapsed));
  }
}

}  // namespace zandrel
