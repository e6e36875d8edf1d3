/*
 * Gives the window operations the common tool signature of state, platform and arguments. Listing
 * and focusing pass straight through, while the front-window query builds its own JSON answer.
 */
#include "desk/windows/window_tools.h"

#include <cmath>

#include "desk/base/target_error.h"
#include "desk/windows/window_focus.h"
#include "desk/windows/window_list.h"

namespace zandrel {

Json listWindowsTool(DeskState& state, Platform& platform, const Json&) { return listWindows(state, platform); }

// The front window in whole screen points (not image coordinates), or null when there is none.
Json frontWindowTool(DeskState&, Platform& platform, const Json&) {
  WindowInfo window;
  try {
    // Having no front window is an ordinary answer here, so the exception becomes null instead of
    // a failed call.
    window = frontWindow(platform);
  } catch (const TargetError&) {
    return nullptr;
  }
  // Truncates towards zero, so 10.9 gives 10 and -0.5 gives 0. Infinity and NaN become 0, because
  // converting them to an integer is undefined.
  auto whole = [](double value) { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; };
  return Json{{"handle", window.id},         {"pid", window.pid},
              {"x", whole(window.bounds.x)}, {"y", whole(window.bounds.y)},
              {"w", whole(window.bounds.width)}, {"h", whole(window.bounds.height)}};
}

Json focusWindowTool(DeskState& state, Platform& platform, const Json& args) {
  return focusWindow(state, platform, args);
}

}  // namespace zandrel
