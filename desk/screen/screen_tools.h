/*
 * Declares four functions that take JSON arguments and answer with JSON: the screen's size, a
 * screenshot, a zoom and OCR.
 */
#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

Json screenSizeTool(DeskState& state, Platform& platform, const Json& args);
Json screenshotTool(DeskState& state, Platform& platform, const Json& args);
Json zoomTool(DeskState& state, Platform& platform, const Json& args);
Json ocrTool(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
