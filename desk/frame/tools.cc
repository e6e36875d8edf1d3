#include "desk/frame/tools.h"

#include "desk/frame/target_error.h"
#include "desk/ocr_permissions/ocr.h"
#include "desk/ocr_permissions/permissions.h"
#include "desk/screen/mapping.h"

namespace zandrel {

namespace {

Json ping(DeskState&, Platform&, const Json&) { return "pong"; }

Json screenSizeTool(DeskState&, Platform& platform, const Json&) { return screenSize(platform); }

// The vocabulary of the protocol. Rows keep the protocol's order; names are compared exactly.
constexpr Tool kTools[] = {
    {"ping", ping},
    {"screen_size", screenSizeTool},
    {"ocr", ocr},
    {"check_permissions", checkPermissions},
    {"request_permissions", requestPermissions},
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
