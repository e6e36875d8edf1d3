/*
 * Declares the handlers behind the control tools, which take one call's JSON arguments and return
 * its JSON reply, sharing registered elements through the DeskState passed in.
 */
#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

Json getAccessibilityTreeTool(DeskState& state, Platform& platform, const Json& args);
Json findElementTool(DeskState& state, Platform& platform, const Json& args);
Json clickElementTool(DeskState& state, Platform& platform, const Json& args);
Json typeIntoTool(DeskState& state, Platform& platform, const Json& args);
Json setValueTool(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
