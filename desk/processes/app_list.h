#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zandrel {

// A running application with a user interface, and the title of its frontmost listed window ("" when
// it has none).
struct RunningAppRow {
  std::string name;
  int32_t pid = 0;
  std::string title;
  bool operator==(const RunningAppRow&) const = default;
};

inline constexpr size_t kMaxInstalledNames = 400;
inline constexpr const char* kInstalledNote = "Launch one with launch_app {name}.";

// The running applications with a user interface, in the system's order.
std::vector<RunningAppRow> runningApps(Platform& platform);

// The installed applications' names whose squashed form contains the squashed query (every name
// when that is empty), each once, sorted by code point, at most 400.
std::vector<std::string> installedNames(Platform& platform, const std::string& query);

}  // namespace zandrel
