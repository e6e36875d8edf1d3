#include "desk/frame/tools.h"

#include "desk/frame/target_error.h"
#include "desk/input/input_tools.h"
#include "desk/screen/mapping.h"

namespace zandrel {

namespace {

Json ping(DeskState&, Platform&, const Json&) { return "pong"; }

Json screenSizeTool(DeskState&, Platform& platform, const Json&) { return screenSize(platform); }

// The vocabulary of the protocol. Rows keep the protocol's order; names are compared exactly.
constexpr Tool kTools[] = {
    {"ping", ping},
    {"screen_size", screenSizeTool},
    {"cursor_position", cursorPositionTool},
    {"move", moveTool},
    {"click", clickTool},
    {"double_click", doubleClickTool},
    {"right_click", rightClickTool},
    {"drag", dragTool},
    {"scroll", scrollTool},
    {"release", releaseTool},
};

}  // namespace

std::span<const Tool> toolTable() { return kTools; }

Json dispatch(DeskState& state, Platform& platform, const std::string& op, const Json& args) {
  for (const Tool& tool : kTools) {
    if (tool.name == op) return tool.handler(state, platform, args);
  }
  throw TargetError("Unknown desktop tool \"" + op + "\"");
}

}  // namespace zandrel
