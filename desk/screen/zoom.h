#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// An area of the current image, in its pixels.
struct ZoomArea {
  double x = 0;
  double y = 0;
  double w = 300;
  double h = 200;
};

// The area captured again at up to one pixel per point, within 1600 × 1200; the zoomed image becomes
// the current one.
Json zoom(DeskState& state, Platform& platform, const ZoomArea& area);

}  // namespace zandrel
