#include "desk/screen/screen_tools.h"

#include "desk/base/mapping.h"
#include "desk/screen/ocr.h"
#include "desk/screen/screenshot.h"
#include "desk/screen/zoom.h"

namespace zandrel {

Json screenSizeTool(DeskState&, Platform& platform, const Json&) { return screenSize(platform); }

Json screenshotTool(DeskState& state, Platform& platform, const Json& args) {
  return screenshot(state, platform, args);
}

Json zoomTool(DeskState& state, Platform& platform, const Json& args) { return zoom(state, platform, args); }

Json ocrTool(DeskState& state, Platform& platform, const Json& args) { return ocr(state, platform, args); }

}  // namespace zandrel
