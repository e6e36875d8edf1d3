#include "desk/server/tools.h"

#include "desk/base/target_error.h"
#include "desk/controls/control_tools.h"
#include "desk/input/input_tools.h"
#include "desk/permissions/permissions_tools.h"
#include "desk/processes/app_tools.h"
#include "desk/screen/screen_tools.h"
#include "desk/waiting/wait_tools.h"
#include "desk/windows/window_tools.h"

namespace zandrel {

namespace {

// Ignores its arguments, so it answers even when they are nonsense.
Json ping(DeskState&, Platform&, const Json&) { return "pong"; }

// The vocabulary of the protocol. Rows keep the protocol's order; names are compared exactly.
constexpr Tool kTools[] = {
    {"ping", ping},
    {"screen_size", screenSizeTool},
    {"screenshot", screenshotTool},
    {"zoom", zoomTool},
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
    {"find_element", findElementTool},
    {"type_into", typeIntoTool},
    {"release", releaseTool},
    {"list_windows", listWindowsTool},
    {"front_window", frontWindowTool},
    {"focus_window", focusWindowTool},
    {"launch_app", launchAppTool},
    {"list_apps", listAppsTool},
    {"get_accessibility_tree", getAccessibilityTreeTool},
    {"click_element", clickElementTool},
    {"set_value", setValueTool},
    {"ocr", ocrTool},
    {"check_permissions", checkPermissionsTool},
    {"request_permissions", requestPermissionsTool},
    // Added after the protocol's own tools: a host that never calls it sees them unchanged.
    {"wait_for", waitForTool},
};

}  // namespace

// The span views the static table without copying it and stays valid for the life of the program.
std::span<const Tool> toolTable() { return kTools; }

Json dispatch(DeskState& state, Platform& platform, const std::string& op, const Json& args) {
  // The scan stops at the first equal name, and case matters: "Ping" does not find "ping".
  for (const Tool& tool : kTools) {
    if (tool.name == op) return tool.handler(state, platform, args);
  }
  // Reached also for an empty op, which appears as "" in the message.
  throw TargetError("Unknown desktop tool \"" + op + "\"");
}

}  // namespace zandrel
