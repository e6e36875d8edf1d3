#include "platform/linux/atspi/content_origin.h"

#include <algorithm>
#include <cmath>

namespace zandrel::linux::atspi {

namespace {

bool sameSize(const Rect& rect, Size size) {
  return std::abs(rect.width - size.width) < 0.5 && std::abs(rect.height - size.height) < 0.5;
}

}  // namespace

Point contentOrigin(const ServerWindow& window, std::optional<Size> reported) {
  const Rect& area = window.client;
  Point origin{area.x, area.y};
  if (!reported || reported->width <= 0 || reported->height <= 0) return origin;
  if (window.frame.width > 0 && !sameSize(area, *reported) && sameSize(window.frame, *reported)) {
    return window.frame.origin();
  }
  double side = std::floor(std::max(0.0, (area.width - reported->width) / 2));
  origin.x += side;
  origin.y += std::max(0.0, area.height - reported->height - side);
  return origin;
}

}  // namespace zandrel::linux::atspi
