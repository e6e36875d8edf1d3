#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// A tool reads its own arguments and returns a JSON result, or throws TargetError.
using ToolHandler = Json (*)(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
