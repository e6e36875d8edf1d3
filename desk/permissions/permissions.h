#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Started with this among its arguments, the tool server only prints its permission line and exits.
inline constexpr std::string_view kProbeArgument = "--probe-permissions";
inline constexpr int64_t kProbeTimeoutMs = 5000;

bool isProbeMode(const std::vector<std::string>& arguments);

// The one line of probe mode: {"screenRecording": …, "accessibility": …} as this process sees them.
Json probeLine(Platform& platform);

struct ProbeAnswer {
  bool screen = false;
  bool accessibility = false;
};

// Starts a fresh copy of this executable in probe mode and reads its line. Nothing when it cannot be
// started, runs past the time-out, fails, or prints anything but one JSON object.
std::optional<ProbeAnswer> probePermissions(DeskState& state, Platform& platform);

// Both permissions as this process or a fresh copy of it sees them, asking the system for the
// missing ones when request is true. Sets exitAfterReply when a permission is granted that only a
// fresh process can use. Never fails.
Json permissions(DeskState& state, Platform& platform, bool request);


}  // namespace zandrel
