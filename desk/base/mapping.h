#pragma once

#include <cstdint>
#include <vector>

#include "desk/base/json.h"
#include "platform/geometry.h"
#include "platform/platform.h"

namespace zandrel {

// The one mapping between the pixels of the last image the bot received and screen points: the
// image lastImage pixels large shows the region lastRegion at lastOrigin, scaled uniformly in each
// axis. Until the first capture it holds the default (ensureMapping), which follows the main display.
struct ImageMapping {
  Point lastOrigin{0, 0};
  Size lastRegion{1, 1};
  Size lastImage{1, 1};
  bool haveShot = false;
  bool defaultHeld = false;  // a MappingHold keeps the default as it was read

  // A capture delivered an image of this size showing this region: it is the reference of every
  // later coordinate, for good.
  void record(Rect region, Size image) {
    lastOrigin = region.origin();
    lastRegion = {region.width, region.height};
    lastImage = image;
    haveShot = true;
  }
  bool operator==(const ImageMapping&) const = default;
};

}  // namespace zandrel

// DeskState holds the mapping, and the conversions below take the state: included here, after the
// mapping it needs, so that either header may come first.
#include "desk/base/state.h"

namespace zandrel {

struct DeskState;

struct ImagePoint {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const ImagePoint&) const = default;
};

// Bounds of the main display; all zero when there is no display.
// A length or position in points as a whole number for a reply: cut towards zero, 0 when not finite.
int64_t wholePoints(double value);

Rect mainBounds(Platform& platform);

// Before the first capture, fits the main display into 1366 × 768 without enlarging.
void ensureMapping(DeskState& state, Platform& platform);

// Keeps the default mapping as read once for the length of a tool call that converts many positions
// (a list of controls): the displays do not change between its lines, and reading them asks the
// window system each time. Nothing changes once a capture has set the mapping.
class MappingHold {
public:
  MappingHold(DeskState& state, Platform& platform);
  ~MappingHold();
  MappingHold(const MappingHold&) = delete;
  MappingHold& operator=(const MappingHold&) = delete;

private:
  DeskState& state_;
  bool held_ = false;
};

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
