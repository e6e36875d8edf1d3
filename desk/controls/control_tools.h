#pragma once

#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The control query of a search: "query", else "name". "text" is what type_into types, so when it
// is present a "name" is not taken for a query (it may still pick the window).
std::string searchQuery(const Json& args);

Json getAccessibilityTreeTool(DeskState& state, Platform& platform, const Json& args);
Json findElementTool(DeskState& state, Platform& platform, const Json& args);
Json clickElementTool(DeskState& state, Platform& platform, const Json& args);
Json typeIntoTool(DeskState& state, Platform& platform, const Json& args);
Json setValueTool(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
