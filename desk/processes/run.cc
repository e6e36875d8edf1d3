#include "desk/processes/run.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <variant>

#include "desk/base/sleep.h"
#include "desk/base/text.h"

namespace zandrel {

namespace {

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

RunResult runStarted(Platform& platform, ChildProcess& child, int64_t timeoutMs) {
  int64_t deadline = platform.clock.nowMs() + std::clamp<int64_t>(timeoutMs, 0, kLongestTimeoutMs);
  while (child.running() && platform.clock.nowMs() < deadline) sleepMs(platform, kRunPollMs);
  if (child.running()) child.terminate();
  std::string bytes = child.finish();
  return {child.exitStatus(), validUtf8(bytes) ? trimWhitespace(bytes) : std::string()};
}

}  // namespace

RunResult run(Platform& platform, const std::string& path, const std::vector<std::string>& arguments,
              int64_t timeoutMs) {
  try {
    auto started = platform.processes.start(path, arguments);
    if (auto* failure = std::get_if<std::string>(&started)) return {-1, *failure};
    return runStarted(platform, *std::get<std::unique_ptr<ChildProcess>>(started), timeoutMs);
  } catch (const std::exception& error) {
    return {-1, error.what()};
  }
}

}  // namespace zandrel
