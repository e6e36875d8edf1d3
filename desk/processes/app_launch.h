#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desk/base/state.h"
#include "desk/windows/window_list.h"
#include "platform/platform.h"

namespace zandrel {

// The waits of a launch: new windows are looked for every 150 ms, 40 times, then after a second
// launch 26 more times (about 10 s in all); a new window's frame is watched every 250 ms, at most
// 12 times, until it stays put.
inline constexpr int64_t kLaunchPollMs = 150;
inline constexpr int kFirstWaitPolls = 40;
inline constexpr int kSecondWaitPolls = 26;
inline constexpr int64_t kSettlePollMs = 250;
inline constexpr int kSettlePolls = 12;

inline constexpr const char* kAlreadyOpenNote = "It was already open; brought its window to the front.";
inline constexpr const char* kSecondLaunchNote =
    "It was running in the background; a second launch brought its window up.";
inline constexpr const char* kNoWindowNote =
    "Started; no window after 10 s (big apps can take a while; some apps live in the menu bar). Take ONE "
    "screenshot in a few seconds; if there is still no window, tell the user \xE2\x80\x94 do not keep polling "
    "list_windows.";

struct LaunchOutcome {
  std::string app;                    // the target, or the name the loose lookup found
  std::optional<WindowInfo> window;   // the window the launch produced or brought forward
  bool focused = false;               // whether that window has the focus now
  std::optional<std::string> note;
};

// What kind of target a launch opens, decided in this order.
enum class LaunchMode { url, path, name };

// A lower-case scheme followed by "://" is a URL; else an existing file or folder is a path; else a
// name.
LaunchMode launchModeOf(Platform& platform, const std::string& target);

// Opens an application by name (falling back on the loose lookup), a URL or a file, with one
// optional extra (a file to open with it, or one argument, never split), then waits for a window
// of the launch. Throws TargetError when no application of that name can be started.
LaunchOutcome launchApp(DeskState& state, Platform& platform, const std::string& target, const std::string& extra);

}  // namespace zandrel
