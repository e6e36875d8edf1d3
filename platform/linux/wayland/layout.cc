#include "platform/linux/wayland/layout.h"

#include <algorithm>

#include "platform/linux/wayland/wayland_connection.h"

namespace zandrel::linux::wayland {

namespace {

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

// A rotated output's pictures are as wide as it is high.
bool sideways(int32_t transform) { return (transform & 1) != 0; }

}  // namespace

Layout::Layout(std::vector<LayoutOutput> outputs) : outputs_(std::move(outputs)) {
  if (outputs_.empty()) return;
  auto atOrigin = std::find_if(outputs_.begin(), outputs_.end(),
                               [](const LayoutOutput& o) { return o.logical.x == 0 && o.logical.y == 0; });
  main_ = atOrigin != outputs_.end() ? static_cast<size_t>(atOrigin - outputs_.begin()) : 0;
  origin_ = outputs_[main_].logical.origin();
  double minX = outputs_[0].logical.x, minY = outputs_[0].logical.y;
  double maxX = outputs_[0].logical.maxX(), maxY = outputs_[0].logical.maxY();
  for (const LayoutOutput& o : outputs_) {
    minX = std::min(minX, o.logical.x);
    minY = std::min(minY, o.logical.y);
    maxX = std::max(maxX, o.logical.maxX());
    maxY = std::max(maxY, o.logical.maxY());
  }
  extent_ = {minX, minY, maxX - minX, maxY - minY};
}

Layout Layout::of(const std::list<Output>& outputs) {
  std::vector<LayoutOutput> placed;
  for (const Output& o : outputs) {
    if (!o.haveLogical || o.width <= 0 || o.height <= 0) continue;
    int32_t wide = sideways(o.transform) ? o.modeHeight : o.modeWidth;
    int32_t high = sideways(o.transform) ? o.modeWidth : o.modeHeight;
    // Without a mode (some nested compositors send none) the scale tells the pictures' size.
    if (wide <= 0 || high <= 0) {
      wide = o.width * std::max(o.scale, 1);
      high = o.height * std::max(o.scale, 1);
    }
    placed.push_back({o.name, Rect{static_cast<double>(o.x), static_cast<double>(o.y),
                                   static_cast<double>(o.width), static_cast<double>(o.height)},
                      wide, high});
  }
  return Layout(std::move(placed));
}

std::vector<Display> Layout::displays() const {
  std::vector<Display> out;
  for (const LayoutOutput& o : outputs_) out.push_back({o.id, toPoints(o.logical)});
  return out;
}

double Layout::densityOver(Rect region) const {
  double density = 0;
  for (const LayoutOutput& o : outputs_) {
    if (overlaps(o.logical, region)) density = std::max(density, o.density());
  }
  return density > 0 ? density : 1;
}

}  // namespace zandrel::linux::wayland
