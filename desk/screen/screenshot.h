#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The "screenshot" tool: one window, a chosen display, all displays as one picture (with their
// "layout" in it) or the main display, captured as the image result; throws TargetError.
Json screenshot(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
