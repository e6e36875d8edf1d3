#pragma once

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/windows/window_list.h"
#include "platform/platform.h"

namespace zandrel {

// The application's window element that stands for the listed window: same title, else a frame
// whose top-left lies within 4 points, else the application's first window. Absent only when the
// application reports no windows.
Element axWindowFor(DeskState& state, Platform& platform, const WindowInfo& window);

// Activates the window's application, raises and focuses the window, then polls up to about
// 600 ms for the application to have the keyboard focus. Returns whether it has it.
bool forceForeground(DeskState& state, Platform& platform, const WindowInfo& window);

// The "focus_window" tool: the window dictionary with the outcome, "focusedNow" and, when the
// system refused, a note saying what to do instead.
Json focusWindow(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
