#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Takes the picture of region (screen points) — of the window alone when one is given, the region
// then sizing the result and the mapping —, delivers it as a JPEG scaled to fit maxW × maxH without
// enlarging, leaves the full-resolution PNG copy for text recognition and makes the delivered image
// the reference of every later coordinate. Returns the image result; throws TargetError, and then
// the mapping is as it was.
Json capture(DeskState& state, Platform& platform, Rect region, std::optional<uint32_t> window, double maxW,
             double maxH, const std::string& what, int64_t index, int64_t displayCount);

}  // namespace zandrel
