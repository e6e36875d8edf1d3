#include "desk/screen/screenshot.h"

#include <algorithm>
#include <cmath>

#include "desk/base/args.h"
#include "desk/base/target_error.h"
#include "desk/screen/capture.h"
#include "desk/base/mapping.h"

namespace zandrel {

namespace {

Json displayShot(DeskState& state, Platform& platform, const ScreenshotOptions& options,
                 const std::vector<Display>& shown, int64_t index) {
  int64_t count = static_cast<int64_t>(shown.size());
  // The index is checked while still signed, before the cast to size_t would turn -1 into a huge
  // number. With no displays every index is refused, 0 included.
  if (index < 0 || index >= count) {
    throw TargetError("No display " + std::to_string(index) + " (there are " + std::to_string(count) + ")");
  }
  return capture(state, platform,
                 {shown[static_cast<size_t>(index)].bounds, std::nullopt, options.maxWidth.value_or(1366),
                  options.maxHeight.value_or(768), "display", index, count});
}

Rect unionOf(const std::vector<Display>& shown) {
  if (shown.empty()) return {};
  // Starts from the first display's edges, not from 0, so that displays lying away from the origin
  // do not draw it into the union.
  double x0 = shown[0].bounds.x, y0 = shown[0].bounds.y;
  double x1 = shown[0].bounds.maxX(), y1 = shown[0].bounds.maxY();
  for (const Display& display : shown) {
    x0 = std::min(x0, display.bounds.x);
    y0 = std::min(y0, display.bounds.y);
    x1 = std::max(x1, display.bounds.maxX());
    y1 = std::max(y1, display.bounds.maxY());
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Every display in one picture; "layout" says where each one is in it. Both axes use the factor of
// the widths.
Json allShot(DeskState& state, Platform& platform, const ScreenshotOptions& options,
             const std::vector<Display>& shown) {
  Rect u = unionOf(shown);
  Json result = capture(state, platform,
                        {u, std::nullopt, options.maxWidth.value_or(2400), options.maxHeight.value_or(1000), "all", -1,
                         static_cast<int64_t>(shown.size())});
  // Must follow capture(), which records the delivered size: 2400 pixels for a 3200 point union
  // gives 0.75.
  double f = state.mapping.lastImage.width / u.width;
  uint32_t main = platform.displays.mainDisplayId();
  Json layout = Json::array();
  for (size_t i = 0; i < shown.size(); ++i) {
    const Rect& b = shown[i].bounds;
    layout.push_back({{"display", i},
                      {"primary", shown[i].id == main},
                      {"x", static_cast<int64_t>(roundHalfAway((b.x - u.x) * f))},
                      {"y", static_cast<int64_t>(roundHalfAway((b.y - u.y) * f))},
                      {"w", static_cast<int64_t>(roundHalfAway(b.width * f))},
                      {"h", static_cast<int64_t>(roundHalfAway(b.height * f))},
                      {"nativeWidth", wholePoints(b.width)},
                      {"nativeHeight", wholePoints(b.height)}});
  }
  result["layout"] = std::move(layout);
  return result;
}

Json windowShot(DeskState& state, Platform& platform, const ScreenshotOptions& options, const WindowInfo& window,
                const std::vector<Display>& shown) {
  return capture(state, platform,
                 {window.bounds, window.id, options.maxWidth.value_or(1600), options.maxHeight.value_or(1200), "window",
                  -1, static_cast<int64_t>(shown.size())});
}

}  // namespace

Json screenshot(DeskState& state, Platform& platform, const ScreenshotOptions& options) {
  std::vector<Display> shown = displayList(platform);
  if (options.window) return windowShot(state, platform, options, *options.window, shown);
  if (options.display) return displayShot(state, platform, options, shown, *options.display);
  if (shown.size() >= 2 || options.all) return allShot(state, platform, options, shown);
  uint32_t main = platform.displays.mainDisplayId();
  // When the main display is not listed, index 0 stands in; with an empty list displayShot() then
  // throws.
  auto at = std::find_if(shown.begin(), shown.end(), [&](const Display& display) { return display.id == main; });
  return displayShot(state, platform, options, shown, at == shown.end() ? 0 : at - shown.begin());
}

}  // namespace zandrel
