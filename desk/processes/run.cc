#include "desk/processes/run.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <variant>

#include "desk/base/text.h"

namespace zandrel {

namespace {

// ICU indexes with int32_t, so a size that does not survive the cast is refused. U8_NEXT advances
// i and sets c negative on an ill-formed sequence; NUL bytes pass, as the length is explicit.
bool validUtf8(const std::string& bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  int32_t length = static_cast<int32_t>(bytes.size());
  if (static_cast<size_t>(length) != bytes.size()) return false;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// A day: longer than any caller waits, short enough that the deadline cannot overflow.
constexpr int64_t kLongestTimeoutMs = 24 * 3600 * 1000;

RunResult runStarted(Platform& platform, ChildProcess& child, int64_t deadline) {
  // The wait ends as soon as the program does; the time-out is kept on the platform clock.
  for (int64_t now = platform.clock.nowMs(); child.running() && now < deadline; now = platform.clock.nowMs()) {
    // The last wait is cut to the time left: a limit of 120 ms gives waits of at most 50, 50 and
    // 20.
    child.waitMs(std::min(kRunPollMs, deadline - now));
  }
  if (child.running()) child.terminate();
  std::string bytes = child.finish();
  return {child.exitStatus(), validUtf8(bytes) ? trimWhitespace(bytes) : std::string()};
}

}  // namespace

RunResult run(Platform& platform, const std::string& path, const std::vector<std::string>& arguments,
              int64_t timeoutMs) {
  return StartedRun(platform, path, arguments, timeoutMs).finish();
}

StartedRun::StartedRun(Platform& platform, const std::string& path, const std::vector<std::string>& arguments,
                       int64_t timeoutMs)
    : platform_(platform) {
  try {
    // A negative time-out becomes 0, which skips the waiting loop altogether.
    deadlineMs_ = platform.clock.nowMs() + std::clamp<int64_t>(timeoutMs, 0, kLongestTimeoutMs);
    auto started = platform.processes.start(path, arguments);
    if (auto* failure = std::get_if<std::string>(&started)) failure_ = {-1, *failure};
    else child_ = std::move(std::get<std::unique_ptr<ChildProcess>>(started));
  } catch (const std::exception& error) {
    failure_ = {-1, error.what()};
  }
}

void StartedRun::abandon() {
  // The child's handle kills and reaps it when dropped.
  child_.reset();
  failure_ = {-1, "abandoned"};
}

// Without a child, the failure kept by the constructor is the result.
RunResult StartedRun::finish() {
  if (!child_) return failure_;
  try {
    return runStarted(platform_, *child_, deadlineMs_);
  } catch (const std::exception& error) {
    return {-1, error.what()};
  }
}

}  // namespace zandrel
