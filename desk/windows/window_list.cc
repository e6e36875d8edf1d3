/*
 * Lists the ordinary windows on screen and picks the one the user is working in. topWindows
 * filters the window server's entries and keeps their front-to-back order, which frontWindowOf
 * relies on when it takes the first match. listWindows reads the list once and uses it both for
 * the output and for choosing the front window, so the two agree.
 */
#include "desk/windows/window_list.h"

#include "desk/base/target_error.h"
#include "desk/windows/focus.h"
#include "desk/base/mapping.h"

namespace zandrel {

namespace {

// Windows this transparent are effects or invisible helpers, not something the user works in.
constexpr double kMinAlpha = 0.05;

// The filters apply in a fixed order: layer, number, names, bounds, size, alpha.
std::optional<WindowInfo> keep(const WindowEntry& entry) {
  // A missing layer counts as an ordinary window; only a known layer other than 0 is dropped.
  if (entry.layer && *entry.layer != 0) return std::nullopt;
  // The number is narrowed to 32 bits below, so 0x100000000 is refused here; otherwise it would
  // wrap to handle 0.
  if (!entry.number || *entry.number < 0 || *entry.number > 0xFFFFFFFFLL) return std::nullopt;
  WindowInfo info;
  info.id = static_cast<uint32_t>(*entry.number);
  info.owner = entry.ownerName.value_or("");
  // A pid that does not fit becomes 0 instead of a wrapped number, and the window is still listed.
  info.pid = entry.ownerPid && *entry.ownerPid >= INT32_MIN && *entry.ownerPid <= INT32_MAX
                 ? static_cast<int32_t>(*entry.ownerPid)
                 : 0;
  info.title = entry.name.value_or("");
  if (!entry.bounds) return std::nullopt;
  info.bounds = *entry.bounds;
  if (info.bounds.width < kMinWindowWidth || info.bounds.height < kMinWindowHeight) return std::nullopt;
  // A missing alpha passes, and so does exactly 0.05.
  if (entry.alpha && *entry.alpha < kMinAlpha) return std::nullopt;
  return info;
}

}  // namespace

std::vector<WindowInfo> topWindows(Platform& platform) {
  std::vector<WindowInfo> out;
  std::optional<std::vector<WindowEntry>> entries = platform.windows.onScreenWindows();
  // An unavailable list looks the same to callers as a screen without windows.
  if (!entries) return out;
  for (const WindowEntry& entry : *entries) {
    if (std::optional<WindowInfo> info = keep(entry)) out.push_back(std::move(*info));
  }
  return out;
}

Json describeWindow(DeskState& state, Platform& platform, const WindowInfo& window, bool focused) {
  // Only the rectangle depends on the latest image; the handle and the other keys stay the same
  // after a new capture.
  Json rect = imageRect(state, platform, window.bounds);
  return Json{{"handle", window.id},  {"title", window.title}, {"process", window.owner},
              {"pid", window.pid},    {"focused", focused},    {"minimized", false},
              {"x", rect["x"]},       {"y", rect["y"]},        {"w", rect["w"]},
              {"h", rect["h"]}};
}

Json listWindows(DeskState& state, Platform& platform) {
  std::vector<WindowInfo> windows = topWindows(platform);
  std::optional<WindowInfo> front = frontWindowOf(platform, windows);
  Json described = Json::array();
  for (const WindowInfo& window : windows) {
    // With no front window the first operand is false, so the id is never read from an empty
    // optional.
    described.push_back(describeWindow(state, platform, window, front && front->id == window.id));
  }
  return Json{{"windows", std::move(described)}};
}

std::optional<WindowInfo> frontWindowOf(Platform& platform, const std::vector<WindowInfo>& windows) {
  if (windows.empty()) return std::nullopt;
  int32_t pid = frontPid(platform);
  for (const WindowInfo& window : windows) {
    // The list runs front to back, so the first match is that application's frontmost window.
    if (window.pid == pid) return window;
  }
  return windows.front();
}

WindowInfo frontWindow(Platform& platform) {
  std::optional<WindowInfo> front = frontWindowOf(platform, topWindows(platform));
  if (!front) throw TargetError("No window is open");
  return *front;
}

}  // namespace zandrel
