/*
 * Builds the lists of running and installed applications, reading the platform afresh on each call
 * and keeping nothing between calls.
 */
#include "desk/processes/app_list.h"

#include <algorithm>

#include "desk/base/args.h"
#include "desk/processes/app_discovery.h"
#include "desk/windows/window_list.h"

namespace zandrel {

std::vector<RunningAppRow> runningApps(Platform& platform) {
  std::vector<WindowInfo> windows = topWindows(platform);
  std::vector<RunningAppRow> rows;
  for (const RunningApp& app : platform.workspace.runningApplications()) {
    if (!app.regular) continue;
    // The first match is the frontmost window of that process; the join is by pid, since names may
    // be empty or shared.
    auto window = std::find_if(windows.begin(), windows.end(), [&](const WindowInfo& w) { return w.pid == app.pid; });
    rows.push_back({app.name.value_or(""), app.pid, window == windows.end() ? "" : window->title});
  }
  return rows;
}

std::vector<std::string> installedNames(Platform& platform, const std::string& query) {
  std::string key = squash(query);
  std::vector<std::string> names;
  for (InstalledApp& app : installedApps(platform)) {
    if (key.empty() || squash(app.name).find(key) != std::string::npos) names.push_back(std::move(app.name));
  }
  // UTF-8 bytes sort in code-point order.
  std::sort(names.begin(), names.end());
  // unique drops only neighbouring duplicates, so the sort has to come first. Cutting to the limit
  // comes last, so that duplicates use up no places.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.size() > kMaxInstalledNames) names.resize(kMaxInstalledNames);
  return names;
}

}  // namespace zandrel
