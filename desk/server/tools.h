#pragma once

#include <span>
#include <string>
#include <string_view>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/base/tool_handler.h"
#include "platform/platform.h"

namespace zandrel {

struct Tool {
  std::string_view name;
  ToolHandler handler;
};

// Every tool the server answers to, in the order names are compared.
std::span<const Tool> toolTable();

// Runs the tool named exactly op; an unknown name throws "Unknown desktop tool \"<op>\"".
Json dispatch(DeskState& state, Platform& platform, const std::string& op, const Json& args);

}  // namespace zandrel
