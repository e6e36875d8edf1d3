#include "platform/linux/wayland/wayland_capture.h"

#include <gtest/gtest.h>

namespace zandrel::linux::wayland {
namespace {

LayoutOutput output(uint32_t id, Rect logical, double density = 1) {
  return {id, logical, static_cast<int32_t>(logical.width * density), static_cast<int32_t>(logical.height * density)};
}

TEST(WaylandCapture, ARegionTakesThePixelsBetweenItsRoundedEdges) {
  // 281.3 by 281.25 points from (1828.6, 984.4): the pixels 1829 to 2110 and 984 to 1266, so 281 by
  // 282 where rounding the size would give 281 by 281.
  Rect snapped = onPixelEdges({1828.6, 984.4, 281.3, 281.25}, 1);
  EXPECT_EQ(snapped, (Rect{1829, 984, 281, 282}));
  // At two pixels a point the edges fall on half points.
  EXPECT_EQ(onPixelEdges({10.3, 20.2, 5.5, 0.2}, 2), (Rect{10.5, 20, 5.5, 0.5}));
  // Cut to the picture, the output fills it to the last row.
  std::optional<OutputPart> part = partOf(output(1, {0, 0, 1920, 1080}), snapped, 1);
  ASSERT_TRUE(part);
  EXPECT_EQ((std::vector<int32_t>{part->x, part->y, part->width, part->height}),
            (std::vector<int32_t>{0, 0, 91, 96}));
  EXPECT_EQ((std::vector<int32_t>{part->box.x, part->box.y, part->box.width, part->box.height}),
            (std::vector<int32_t>{1829, 984, 91, 96}));
}

}  // namespace
}  // namespace zandrel::linux::wayland
