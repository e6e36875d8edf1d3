#include "desk/screen/screenshot.h"

#include <algorithm>
#include <cmath>

#include "desk/base/args.h"
#include "desk/base/target_error.h"
#include "desk/screen/capture.h"
#include "desk/base/mapping.h"
#include "desk/windows/window_list.h"
#include "desk/windows/window_match.h"

namespace zandrel {

namespace {

int64_t wholePoints(double value) { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; }

Json displayShot(DeskState& state, Platform& platform, const Json& args, const std::vector<Display>& shown,
                 int64_t index) {
  int64_t count = static_cast<int64_t>(shown.size());
  if (index < 0 || index >= count) {
    throw TargetError("No display " + std::to_string(index) + " (there are " + std::to_string(count) + ")");
  }
  double maxW = num(args, "maxWidth", 1366);
  double maxH = num(args, "maxHeight", 768);
  return capture(state, platform, shown[static_cast<size_t>(index)].bounds, std::nullopt, maxW, maxH, "display",
                 index, count);
}

Rect unionOf(const std::vector<Display>& shown) {
  if (shown.empty()) return {};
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
Json allShot(DeskState& state, Platform& platform, const Json& args, const std::vector<Display>& shown) {
  Rect u = unionOf(shown);
  double maxW = num(args, "maxWidth", 2400);
  double maxH = num(args, "maxHeight", 1000);
  Json result = capture(state, platform, u, std::nullopt, maxW, maxH, "all", -1, static_cast<int64_t>(shown.size()));
  double f = state.lastImage.width / u.width;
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

// One window alone. Only "title" and "handle" name it here; without them it is the front window.
Json windowShot(DeskState& state, Platform& platform, const Json& args, const std::vector<Display>& shown) {
  WindowInfo window = has(args, "title") || has(args, "handle") ? findWindow(platform, args) : frontWindow(platform);
  double maxW = num(args, "maxWidth", 1600);
  double maxH = num(args, "maxHeight", 1200);
  return capture(state, platform, window.bounds, window.id, maxW, maxH, "window", -1,
                 static_cast<int64_t>(shown.size()));
}

}  // namespace

Json screenshot(DeskState& state, Platform& platform, const Json& args) {
  std::vector<Display> shown = displayList(platform);
  if (flag(args, "window", false)) return windowShot(state, platform, args, shown);
  if (has(args, "display")) return displayShot(state, platform, args, shown, whole(args, "display"));
  if (shown.size() >= 2 || flag(args, "all", false)) return allShot(state, platform, args, shown);
  uint32_t main = platform.displays.mainDisplayId();
  auto at = std::find_if(shown.begin(), shown.end(), [&](const Display& display) { return display.id == main; });
  return displayShot(state, platform, args, shown, at == shown.end() ? 0 : at - shown.begin());
}

}  // namespace zandrel
