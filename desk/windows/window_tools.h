/*
 * Declares the window tools, which share one signature so that a caller can treat them alike.
 */
#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

Json listWindowsTool(DeskState& state, Platform& platform, const Json& args);
Json frontWindowTool(DeskState& state, Platform& platform, const Json& args);
Json focusWindowTool(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
