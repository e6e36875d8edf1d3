#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "platform/displays.h"
#include "platform/geometry.h"

namespace zandrel::linux::wayland {

struct Output;

// One output's place in the compositor's layout (logical pixels) and the size of its pictures.
struct LayoutOutput {
  uint32_t id = 0;
  Rect logical;
  int32_t pixelsWide = 0;
  int32_t pixelsHigh = 0;
  // Picture pixels per logical pixel (1 for an unscaled output, 2 for a doubled one, 1.5 for a
  // fractional scale).
  double density() const { return logical.width > 0 ? pixelsWide / logical.width : 1; }
};

// The output layout as screen points see it. Points are layout coordinates shifted so that the main
// output's top-left is (0, 0); the main output is the one at the layout's origin, else the first
// the compositor announced (the layout has no primary output).
class Layout {
public:
  Layout() = default;
  explicit Layout(std::vector<LayoutOutput> outputs);
  // From the connection's outputs; those without a logical size yet are left out.
  static Layout of(const std::list<Output>& outputs);

  bool empty() const { return outputs_.empty(); }
  const std::vector<LayoutOutput>& outputs() const { return outputs_; }
  std::vector<Display> displays() const;
  uint32_t mainId() const { return outputs_.empty() ? 0 : outputs_[main_].id; }

  Point toPoints(Point layout) const { return {layout.x - origin_.x, layout.y - origin_.y}; }
  Point toLayout(Point points) const { return {points.x + origin_.x, points.y + origin_.y}; }
  Rect toPoints(Rect layout) const { return {layout.x - origin_.x, layout.y - origin_.y, layout.width, layout.height}; }
  Rect toLayout(Rect points) const { return {points.x + origin_.x, points.y + origin_.y, points.width, points.height}; }
  // The smallest rectangle holding every output, in layout coordinates: what absolute pointer
  // motion is measured against.
  Rect extent() const { return extent_; }
  // The highest density among the outputs that region (layout coordinates) touches; 1 when none.
  double densityOver(Rect region) const;

private:
  std::vector<LayoutOutput> outputs_;
  size_t main_ = 0;
  Point origin_;
  Rect extent_;
};

}  // namespace zandrel::linux::wayland
