#include "desk/base/mapping.h"

#include <algorithm>
#include <cmath>

#include "desk/base/args.h"
#include "desk/base/state.h"
#include "desk/base/target_error.h"

namespace zandrel {

namespace {

constexpr size_t kMaxDisplays = 16;

const char* const kNoScreen =
    "There is no screen to map coordinates onto: no display is active. Call screen_size to see the displays.";

void requireArea(const ImageMapping& m) {
  // Written as a negated conjunction so that a NaN size fails too. With no display, ensureMapping
  // stores zero sizes, and they end here.
  if (!(m.lastRegion.width > 0 && m.lastRegion.height > 0 && m.lastImage.width > 0 && m.lastImage.height > 0)) {
    throw TargetError(kNoScreen);
  }
}

}  // namespace

// Drops the fraction toward zero, so -1280.5 becomes -1280. Converting NaN or infinity to an
// integer would be undefined, hence the 0.
int64_t wholePoints(double value) { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; }

Rect mainBounds(Platform& platform) {
  uint32_t main = platform.displays.mainDisplayId();
  for (const Display& display : platform.displays.activeDisplays()) {
    if (display.id == main) return display.bounds;
  }
  return {};
}

void ensureMapping(DeskState& state, Platform& platform) {
  ImageMapping& m = state.mapping;
  if (m.haveShot || m.defaultHeld) return;
  Rect bounds = mainBounds(platform);
  // The tighter axis decides: 1920 × 1080 gives min(0.7115, 0.7111, 1) and an image of 1365 × 768.
  // Zero bounds divide to infinity, leaving scale 1 and an empty image.
  double scale = std::min({1366.0 / bounds.width, 768.0 / bounds.height, 1.0});
  m.lastOrigin = bounds.origin();
  m.lastRegion = {bounds.width, bounds.height};
  m.lastImage = {roundHalfAway(bounds.width * scale), roundHalfAway(bounds.height * scale)};
}

MappingHold::MappingHold(DeskState& state, Platform& platform) : state_(state) {
  // The default must be read before the flag is set, since ensureMapping returns early once it is.
  // A nested hold finds the flag set and keeps held_ false, so the outer one releases it.
  ensureMapping(state, platform);
  held_ = !state.mapping.haveShot && !state.mapping.defaultHeld;
  if (held_) state.mapping.defaultHeld = true;
}

MappingHold::~MappingHold() {
  if (held_) state_.mapping.defaultHeld = false;
}

Point toScreen(DeskState& state, Platform& platform, double x, double y) {
  ensureMapping(state, platform);
  const ImageMapping& m = state.mapping;
  requireArea(m);
  Point point{m.lastOrigin.x + m.lastRegion.width * x / m.lastImage.width,
              m.lastOrigin.y + m.lastRegion.height * y / m.lastImage.height};
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) throw TargetError(kNoScreen);
  return point;
}

ImagePoint toImage(DeskState& state, Platform& platform, Point point) {
  ensureMapping(state, platform);
  const ImageMapping& m = state.mapping;
  requireArea(m);
  double x = roundHalfAway((point.x - m.lastOrigin.x) * m.lastImage.width / m.lastRegion.width);
  double y = roundHalfAway((point.y - m.lastOrigin.y) * m.lastImage.height / m.lastRegion.height);
  // Beyond ±2^62 a position means nothing on any screen; refuse rather than overflow.
  constexpr double kLimit = 4.611686018427388e18;
  // The negated comparisons also catch NaN. The bound keeps the difference of two results, as
  // imageRect takes it, within int64_t.
  if (!(std::fabs(x) < kLimit) || !(std::fabs(y) < kLimit)) throw TargetError(kNoScreen);
  return {static_cast<int64_t>(x), static_cast<int64_t>(y)};
}

Json imageRect(DeskState& state, Platform& platform, Rect rect) {
  ImagePoint topLeft = toImage(state, platform, rect.origin());
  ImagePoint bottomRight = toImage(state, platform, {rect.maxX(), rect.maxY()});
  return {{"x", topLeft.x}, {"y", topLeft.y}, {"w", bottomRight.x - topLeft.x}, {"h", bottomRight.y - topLeft.y}};
}

std::vector<uint32_t> displays(Platform& platform) {
  std::vector<uint32_t> ids;
  for (const Display& display : displayList(platform)) ids.push_back(display.id);
  return ids;
}

std::vector<Display> displayList(Platform& platform) {
  std::vector<Display> active = platform.displays.activeDisplays();
  if (active.size() > kMaxDisplays) active.resize(kMaxDisplays);
  return active;
}

Json screenSize(Platform& platform) {
  std::vector<Display> active = displayList(platform);
  uint32_t main = platform.displays.mainDisplayId();
  Json list = Json::array();
  for (size_t i = 0; i < active.size(); ++i) {
    const Rect& b = active[i].bounds;
    list.push_back({{"index", i},
                    {"primary", active[i].id == main},
                    {"x", wholePoints(b.x)},
                    {"y", wholePoints(b.y)},
                    {"width", wholePoints(b.width)},
                    {"height", wholePoints(b.height)}});
  }
  // Searches the uncapped list, so the main size is found even when that display falls beyond the
  // sixteen listed.
  Rect mainRect = mainBounds(platform);
  return {{"width", wholePoints(mainRect.width)}, {"height", wholePoints(mainRect.height)}, {"displays", list}};
}

}  // namespace zandrel
