#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zandrel {

struct RunResult {
  int32_t status = 0;   // -1 when the program could not be started
  std::string output;   // both output streams, trimmed; "" when they were not valid UTF-8
  bool operator==(const RunResult&) const = default;
};

inline constexpr int64_t kRunPollMs = 50;

// Runs a child program with exactly these arguments and waits for it, until it ends (checking the
// time-out at least every 50 ms). A program still running at the time-out is asked to terminate, and what it wrote until then is
// returned with its (non-zero) status. Never throws.
RunResult run(Platform& platform, const std::string& path, const std::vector<std::string>& arguments,
              int64_t timeoutMs = 15000);

// run() in two halves, so that the caller can do other work while the program runs: the time-out
// counts from the start. A program that could not be started finishes at once with status -1.
class StartedRun {
public:
  StartedRun(Platform& platform, const std::string& path, const std::vector<std::string>& arguments,
             int64_t timeoutMs);
  // Waits for the program as run() does. Called once.
  RunResult finish();
  // Ends the program at once, its answer no longer wanted. finish() then reports the failure "abandoned".
  void abandon();

private:
  Platform& platform_;
  std::unique_ptr<ChildProcess> child_;
  RunResult failure_;
  int64_t deadlineMs_ = 0;
};

}  // namespace zandrel
