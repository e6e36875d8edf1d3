#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Synthetic mouse input: pointer moves, clicks, drags and scrolls, posted as hardware input at
// places in screen points. The pauses between events are part of the behaviour: applications see a
// move, then a press, then a release, at a fixed spacing.

// "right" and "middle" name those buttons, exactly; every other name means the left button.
Button buttonNamed(const std::string& name);

// The pointer in screen points; (0, 0) when it cannot be read.
Point cursor(Platform& platform);

// Posts exactly one mouse event. The click state is written only for the second and later clicks of
// a sequence. Throws TargetError "Could not create a mouse event".
void mouse(Platform& platform, MouseAction action, Point at, Button button = Button::Left, int64_t clicks = 1);

// Clicks `clicks` times (at least once) with the named button, at `at` after a move there when it
// is given, else where the pointer is. The name as given is in heldButtons from just before each
// press until just after its release.
void click(DeskState& state, Platform& platform, std::optional<Point> at, const std::string& button,
           int64_t clicks);

// Drags with the left button from start to end in 20 steps. A step or release that fails still
// lets go of the button at the end point before the error is thrown.
void drag(DeskState& state, Platform& platform, Point start, Point end);

// Where a scroll happens: `at` when given, else the centre of the front window, else wherever the
// pointer is. Moves the pointer there (unless it stays where it is) and pauses before the wheel turns.
void pointForScroll(Platform& platform, std::optional<Point> at);

// Turns the wheel by dy lines down and dx lines right; amounts above 40 are pixel distances,
// 100 to a line, and at most 200 lines go either way. Throws TargetError
// "Could not create a scroll event".
void scroll(Platform& platform, double dy, double dx);

}  // namespace zandrel
