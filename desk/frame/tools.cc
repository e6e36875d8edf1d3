/*
 * Maps the tool names of the protocol to the functions that carry them out. dispatch looks for the
 * name in kTools, calls that row's handler with the desktop state, the platform and the JSON
 * arguments, and returns the handler's JSON unchanged. Small adapters such as screenSizeTool give
 * functions with fewer parameters the signature the table needs. A new tool therefore takes a
 * handler of that shape and a row in the table.
 */
#include "desk/frame/tools.h"

#include <cmath>

#include "desk/frame/target_error.h"
#include "desk/input/input_tools.h"
#include "desk/ocr_permissions/ocr.h"
#include "desk/ocr_permissions/permissions.h"
#include "desk/screen/mapping.h"
#include "desk/screen/screenshot.h"
#include "desk/screen/zoom.h"
#include "desk/windows/window_focus.h"
#include "desk/windows/window_list.h"

namespace zandrel {

namespace {

// Touches neither the state nor the platform, so the answer does not depend on windows, input or
// permissions.
Json ping(DeskState&, Platform&, const Json&) { return "pong"; }

Json screenSizeTool(DeskState&, Platform& platform, const Json&) { return screenSize(platform); }

Json listWindowsTool(DeskState& state, Platform& platform, const Json&) { return listWindows(state, platform); }

// The front window in whole screen points (not image coordinates), or null when there is none.
Json frontWindowTool(DeskState&, Platform& platform, const Json&) {
  WindowInfo window;
  try {
    window = frontWindow(platform);
  } catch (const TargetError&) {
    // Having no front window is an ordinary answer here, so the TargetError stops at this point
    // and does not fail the tool.
    return nullptr;
  }
  // Truncates toward zero, so 12.9 becomes 12 and -12.9 becomes -12. Infinity and NaN become 0,
  // because converting them to an integer is undefined.
  auto whole = [](double value) { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; };
  return Json{{"handle", window.id},         {"pid", window.pid},
              {"x", whole(window.bounds.x)}, {"y", whole(window.bounds.y)},
              {"w", whole(window.bounds.width)}, {"h", whole(window.bounds.height)}};
}

Json focusWindowTool(DeskState& state, Platform& platform, const Json& args) {
  return focusWindow(state, platform, args);
}

// The vocabulary of the protocol. Rows keep the protocol's order; names are compared exactly.
constexpr Tool kTools[] = {
    {"ping", ping},
    {"screen_size", screenSizeTool},
    {"screenshot", screenshot},
    {"zoom", zoom},
    {"cursor_position", cursorPositionTool},
    {"move", moveTool},
    {"click", clickTool},
    {"double_click", doubleClickTool},
    {"right_click", rightClickTool},
    {"drag", dragTool},
    {"scroll", scrollTool},
    {"type_text", typeTextTool},
    {"press_key", pressKeyTool},
    {"hotkey", hotkeyTool},
    {"release", releaseTool},
    {"list_windows", listWindowsTool},
    {"front_window", frontWindowTool},
    {"focus_window", focusWindowTool},
    {"ocr", ocr},
    {"check_permissions", checkPermissions},
    {"request_permissions", requestPermissions},
};

}  // namespace

// The span only points at kTools, which has static storage, so it stays valid for as long as the
// program runs.
std::span<const Tool> toolTable() { return kTools; }

Json dispatch(DeskState& state, Platform& platform, const std::string& op, const Json& args) {
  // The first row with an equal name wins, so a second row with the same name would never be
  // reached. Errors thrown by a handler pass through to the caller.
  for (const Tool& tool : kTools) {
    if (tool.name == op) return tool.handler(state, platform, args);
  }
  throw TargetError("Unknown desktop tool \"" + op + "\"");
}

}  // namespace zandrel
