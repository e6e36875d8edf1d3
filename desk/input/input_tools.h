#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The mouse and keyboard tools as the tool table calls them: each reads what the protocol lets it
// read, then hands over to the mouse, keyboard and typing functions.

Json cursorPositionTool(DeskState& state, Platform& platform, const Json& args);
Json moveTool(DeskState& state, Platform& platform, const Json& args);
Json clickTool(DeskState& state, Platform& platform, const Json& args);
Json doubleClickTool(DeskState& state, Platform& platform, const Json& args);
Json rightClickTool(DeskState& state, Platform& platform, const Json& args);
Json dragTool(DeskState& state, Platform& platform, const Json& args);
Json scrollTool(DeskState& state, Platform& platform, const Json& args);
Json typeTextTool(DeskState& state, Platform& platform, const Json& args);
Json pressKeyTool(DeskState& state, Platform& platform, const Json& args);
Json hotkeyTool(DeskState& state, Platform& platform, const Json& args);
Json releaseTool(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
