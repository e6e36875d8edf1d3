#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The "zoom" tool: an area of the current image ("x", "y", "w", "h" in its pixels) captured again at
// up to one pixel per point, within 1600 × 1200; the zoomed image becomes the current one.
Json zoom(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
