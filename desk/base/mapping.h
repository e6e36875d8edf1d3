#pragma once

#include <cstdint>
#include <vector>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The one mapping between the pixels of the last image the bot received and screen points.

struct ImagePoint {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const ImagePoint&) const = default;
};

// Bounds of the main display; all zero when there is no display.
Rect mainBounds(Platform& platform);

// Before the first capture, fits the main display into 1366 × 768 without enlarging.
void ensureMapping(DeskState& state, Platform& platform);

// Image coordinates to screen points, unrounded and unclamped. Throws TargetError when the mapping
// has no area (no display), rather than producing numbers that are not finite.
Point toScreen(DeskState& state, Platform& platform, double x, double y);

// Screen points to image coordinates, rounded half away from zero and unclamped; throws as toScreen.
ImagePoint toImage(DeskState& state, Platform& platform, Point point);

// {"x","y","w","h"} in image coordinates, the size taken from the two rounded corners.
Json imageRect(DeskState& state, Platform& platform, Rect rect);

// Ids of the active displays, at most 16; a display's position here is its index in the protocol.
std::vector<uint32_t> displays(Platform& platform);

// The same displays with their bounds, from one reading of the platform.
std::vector<Display> displayList(Platform& platform);

// The "screen_size" result: main display size and every display, in whole screen points.
Json screenSize(Platform& platform);

}  // namespace zandrel
