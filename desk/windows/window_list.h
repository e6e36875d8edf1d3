#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// One normal, visible window on screen.
struct WindowInfo {
  uint32_t id = 0;     // the window number: the "handle" bots use
  std::string title;   // "" when the window server reports none
  std::string owner;   // the owning application's name; "" when missing
  int32_t pid = 0;     // the owning process; 0 when missing
  Rect bounds;         // the frame in screen points
  bool operator==(const WindowInfo&) const = default;
};

// Windows smaller than this in either direction are not the user's windows.
inline constexpr double kMinWindowWidth = 160;
inline constexpr double kMinWindowHeight = 60;

// The normal, visible, large-enough windows on screen, front to back; asked afresh every call.
std::vector<WindowInfo> topWindows(Platform& platform);

// The ten-key window dictionary, its rectangle in the latest image's coordinates.
Json describeWindow(DeskState& state, Platform& platform, const WindowInfo& window, bool focused);

// {"windows": [...]}, the front window marked "focused".
Json listWindows(DeskState& state, Platform& platform);

// The window the user is working in: the frontmost window of the application with the keyboard
// focus, else the frontmost window. Throws TargetError "No window is open".
WindowInfo frontWindow(Platform& platform);
// The same among windows already read in this request; nothing when there are none.
std::optional<WindowInfo> frontWindowOf(Platform& platform, const std::vector<WindowInfo>& windows);

}  // namespace zandrel
