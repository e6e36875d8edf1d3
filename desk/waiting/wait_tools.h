#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

Json waitForTool(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
