#include "desk/screen/screen_tools.h"

#include <cmath>
#include <limits>

#include "desk/base/args.h"
#include "desk/base/mapping.h"
#include "desk/screen/ocr.h"
#include "desk/screen/screenshot.h"
#include "desk/screen/zoom.h"
#include "desk/windows/window_match.h"

namespace zandrel {

namespace {

// A limit whose default depends on the view the rule picks: absent, or not a number, is "the view's
// own".
std::optional<double> limit(const Json& args, const std::string& key) {
  double value = num(args, key, std::numeric_limits<double>::quiet_NaN());
  if (std::isnan(value)) return std::nullopt;
  return value;
}

}  // namespace

Json screenSizeTool(DeskState&, Platform& platform, const Json&) { return screenSize(platform); }

// Only the arguments of the view that applies are read: with "window", "display" and "all" are not
// looked at, and a window is named only by "title" or "handle" (without them, the front window).
Json screenshotTool(DeskState& state, Platform& platform, const Json& args) {
  ScreenshotOptions options;
  if (flag(args, "window", false)) {
    options.window = has(args, "title") || has(args, "handle") ? findWindow(platform, args) : frontWindow(platform);
  } else if (has(args, "display")) {
    options.display = whole(args, "display");
  } else {
    options.all = flag(args, "all", false);
  }
  options.maxWidth = limit(args, "maxWidth");
  options.maxHeight = limit(args, "maxHeight");
  return screenshot(state, platform, options);
}

Json zoomTool(DeskState& state, Platform& platform, const Json& args) {
  ZoomArea area;
  area.x = numIn(args, "x");
  area.y = numIn(args, "y");
  area.w = numIn(args, "w", 300);
  area.h = numIn(args, "h", 200);
  return zoom(state, platform, area);
}

Json ocrTool(DeskState& state, Platform& platform, const Json& args) {
  OcrRequest request;
  request.file = str(args, "file");
  request.scale = num(args, "scale", 1.0);
  return ocr(state, platform, request);
}

}  // namespace zandrel
