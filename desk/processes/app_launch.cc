#include "desk/processes/app_launch.h"

#include <algorithm>
#include <set>
#include <vector>

#include "desk/base/args.h"
#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/processes/app_discovery.h"
#include "desk/processes/run.h"
#include "desk/windows/focus.h"
#include "desk/windows/window_focus.h"

namespace zandrel {

namespace {

constexpr int64_t kOpenTimeoutMs = 15000;

bool pathExists(Platform& platform, const std::string& path) {
  return !path.empty() && platform.files.kind(path) != FileKind::kMissing;
}

bool lowerAsciiLetter(char c) { return c >= 'a' && c <= 'z'; }

bool startsWithUrlScheme(const std::string& target) {
  if (target.empty() || !lowerAsciiLetter(target[0])) return false;
  size_t at = 1;
  while (at < target.size() && (lowerAsciiLetter(target[at]) || (target[at] >= '0' && target[at] <= '9') ||
                                target[at] == '+' || target[at] == '.' || target[at] == '-')) {
    ++at;
  }
  return target.compare(at, 3, "://") == 0;
}

// Everything one launch needs to know between its steps.
struct Launch {
  std::string target;
  std::vector<std::string> extras;
  std::set<uint32_t> known;  // the windows listed before anything was opened
};

RunResult runOpener(Platform& platform, std::vector<std::string> arguments, const std::vector<std::string>& extras) {
  arguments.insert(arguments.end(), extras.begin(), extras.end());
  return run(platform, platform.workspace.openCommand(), arguments, kOpenTimeoutMs);
}

// Starts the application by name; a name the opener does not know goes through the loose lookup
// and is opened by the found application's path, which then names the launch.
void openByName(Platform& platform, Launch& launch) {
  RunResult first = runOpener(platform, {"-a", launch.target}, launch.extras);
  if (first.status == 0) return;
  std::optional<InstalledApp> found = findApp(platform, launch.target);
  if (!found) {
    throw TargetError("Could not find an app named \"" + launch.target + "\" (" + first.output +
                      "). Use list_apps {installed: true} to see what is installed.");
  }
  RunResult second = runOpener(platform, {found->path}, launch.extras);
  if (second.status != 0) throw TargetError("Found \"" + found->name + "\" but could not start it: " + second.output);
  launch.target = found->name;
}

std::optional<WindowInfo> newWindow(Platform& platform, const Launch& launch) {
  for (WindowInfo& window : topWindows(platform)) {
    if (!launch.known.count(window.id)) return std::move(window);
  }
  return std::nullopt;
}

std::optional<WindowInfo> waitForNewWindow(Platform& platform, const Launch& launch, int polls) {
  for (int poll = 0; poll < polls; ++poll) {
    sleepMs(platform, kLaunchPollMs);
    if (std::optional<WindowInfo> window = newWindow(platform, launch)) return window;
  }
  return std::nullopt;
}

// Waits while the new window is still being placed and sized, and returns it as last seen, so that
// the rectangle a bot gets is where the window ended up.
WindowInfo settle(Platform& platform, WindowInfo window) {
  for (int poll = 0; poll < kSettlePolls; ++poll) {
    sleepMs(platform, kSettlePollMs);
    std::vector<WindowInfo> now = topWindows(platform);
    auto it = std::find_if(now.begin(), now.end(), [&](const WindowInfo& w) { return w.id == window.id; });
    if (it == now.end()) break;
    bool still = it->bounds == window.bounds;
    window = std::move(*it);
    if (still) break;
  }
  return window;
}

bool isFront(Platform& platform, const WindowInfo& window) {
  try {
    return frontWindow(platform).id == window.id;
  } catch (const TargetError&) {
    return false;
  }
}

// The first listed window whose application is the target; names of 1 or 2 characters must match
// whole, or they would match inside too many names.
std::optional<WindowInfo> openWindowOf(Platform& platform, const std::string& target) {
  std::string wanted = squash(target);
  if (wanted.empty()) return std::nullopt;
  for (WindowInfo& window : topWindows(platform)) {
    std::string owner = squash(window.owner);
    if (owner == wanted || (owner.find(wanted) != std::string::npos && characterCount(wanted) >= 3)) {
      return std::move(window);
    }
  }
  return std::nullopt;
}

}  // namespace

LaunchMode launchModeOf(Platform& platform, const std::string& target) {
  if (startsWithUrlScheme(target)) return LaunchMode::url;
  return pathExists(platform, target) ? LaunchMode::path : LaunchMode::name;
}

LaunchOutcome launchApp(DeskState& state, Platform& platform, const std::string& target, const std::string& extra) {
  Launch launch{target, {}, {}};
  if (!extra.empty()) launch.extras = pathExists(platform, extra) ? std::vector<std::string>{extra}
                                                                   : std::vector<std::string>{"--args", extra};
  for (const WindowInfo& window : topWindows(platform)) launch.known.insert(window.id);

  if (launchModeOf(platform, target) == LaunchMode::name) {
    openByName(platform, launch);
  } else {
    // A URL or file the opener rejects is not reported: no window shows up, and the wait says so.
    runOpener(platform, {target}, launch.extras);
  }
  if (std::optional<WindowInfo> window = waitForNewWindow(platform, launch, kFirstWaitPolls)) {
    WindowInfo settled = settle(platform, *window);
    return {launch.target, settled, isFront(platform, settled), std::nullopt};
  }
  if (std::optional<WindowInfo> window = openWindowOf(platform, launch.target)) {
    forceForeground(state, platform, *window);
    return {launch.target, window, frontPid(platform) == window->pid, kAlreadyOpenNote};
  }
  // An application that was running without windows opens one when it is launched again.
  runOpener(platform, {"-a", launch.target}, launch.extras);
  if (std::optional<WindowInfo> window = waitForNewWindow(platform, launch, kSecondWaitPolls)) {
    return {launch.target, window, isFront(platform, *window), kSecondLaunchNote};
  }
  return {launch.target, std::nullopt, false, kNoWindowNote};
}

}  // namespace zandrel
