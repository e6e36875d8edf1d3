#pragma once

#include <cstdint>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Acting on a control without coordinates: bringing its application forward, and pressing it.

// The element's "AXWindow", or absent.
Element windowOf(Platform& platform, const Element& element);

// The process that owns the element; 0 when it cannot be read or that process is no longer running
// (the control is gone).
int32_t pidOf(Platform& platform, const Element& element);

// Activates the element's application and raises its window, then waits up to about 600 ms for the
// application to have the keyboard focus. Throws TargetError "Could not bring that app to the
// front, …" when it does not: anything typed or clicked could land in another window.
void bringToFront(Platform& platform, const Element& element);

// Brings the element forward, then presses it through accessibility ("AXPress"), or with a left
// click at the centre of its frame (in screen points) when useMouse is set or the press is
// refused. Throws TargetError "That element has no position on screen" when a click is needed and
// there is no frame, and "Could not create a mouse event".
void clickElement(Platform& platform, const Element& element, bool useMouse);

// A left click at a point in screen points as controls get it: move, 30 ms, press, 20 ms, release,
// without a click state and without recording the button as held. Throws TargetError "Could not
// create a mouse event"; events already posted stay posted.
void clickAt(Platform& platform, Point at);

}  // namespace zandrel
