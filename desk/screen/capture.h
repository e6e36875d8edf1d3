#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// What to capture and how it is reported.
struct CaptureRequest {
  Rect region;                      // in screen points
  std::optional<uint32_t> window;   // capture this window alone; the region then sizes the result
  double maxW = 0;                  // the delivered image fits maxW × maxH, never enlarged; a limit
  double maxH = 0;                  // that is not a number limits nothing
  std::string what;                 // the "view": "display", "all", "window" or "zoom"
  int64_t index = -1;               // the "display" reported
  int64_t displayCount = 0;         // the "displays" reported
};

// Takes the picture, delivers it as a JPEG scaled to fit the limits, leaves the full-resolution PNG
// copy for text recognition and records the delivered image as the reference of every later
// coordinate. Returns the image result; throws TargetError, and then the mapping is as it was.
Json capture(DeskState& state, Platform& platform, const CaptureRequest& request);

}  // namespace zandrel
