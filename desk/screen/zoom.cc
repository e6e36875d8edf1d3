#include "desk/screen/zoom.h"

#include "desk/screen/capture.h"
#include "desk/base/mapping.h"

namespace zandrel {

namespace {

// Areas this small say nothing readable; they grow right and down from their top-left corner.
constexpr double kMinSide = 8;

}  // namespace

Json zoom(DeskState& state, Platform& platform, const ZoomArea& area) {
  Point topLeft = toScreen(state, platform, area.x, area.y);
  Point bottomRight = toScreen(state, platform, area.x + area.w, area.y + area.h);
  double width = bottomRight.x - topLeft.x;
  double height = bottomRight.y - topLeft.y;
  if (width <= kMinSide) width = kMinSide;
  if (height <= kMinSide) height = kMinSide;
  return capture(state, platform,
                 {{topLeft.x, topLeft.y, width, height}, std::nullopt, 1600, 1200, "zoom", -1,
                  static_cast<int64_t>(displays(platform).size())});
}

}  // namespace zandrel
