#pragma once

#include <cstdint>
#include <optional>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"
#include "desk/windows/window_list.h"

namespace zandrel {

// What "screenshot" was asked for. The first that applies wins: a window, a chosen display, all
// displays (also whenever there are two or more), the main display.
struct ScreenshotOptions {
  std::optional<WindowInfo> window;
  std::optional<int64_t> display;  // index into the display list, unchecked
  bool all = false;
  // Limits of the delivered image; absent means the view's own (1600 × 1200 for a window, 1366 × 768
  // for one display, 2400 × 1000 for all).
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
};

// One window, a chosen display, all displays as one picture (with their "layout" in it) or the main
// display, captured as the image result; throws TargetError.
Json screenshot(DeskState& state, Platform& platform, const ScreenshotOptions& options);

}  // namespace zandrel
