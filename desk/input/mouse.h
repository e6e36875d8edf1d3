#pragma once

#include <cstdint>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Synthetic mouse input: pointer moves, clicks, drags and scrolls, posted as hardware input at
// places the bot names in the pixels of its last image. The pauses between events are part of the
// behaviour: applications see a move, then a press, then a release, at a fixed spacing.

struct ButtonTypes {
  int button = 0;
  int press = 0;
  int release = 0;
  int drag = 0;
  bool operator==(const ButtonTypes&) const = default;
};

// "right" and "middle" name those buttons, exactly; every other name means the left button.
ButtonTypes buttonTypes(const std::string& name);

// The pointer in screen points; (0, 0) when it cannot be read.
Point cursor(Platform& platform);

// Posts exactly one mouse event. The click state is written only for the second and later clicks of
// a sequence. Throws TargetError "Could not create a mouse event".
void mouse(Platform& platform, int type, Point at, int button = 0, int64_t clicks = 1);

// Clicks `clicks` times (at least once) with the named button, at "x"/"y" when both are given, else
// where the pointer is. The button is in heldButtons from just before each press until just after
// its release.
Json click(DeskState& state, Platform& platform, const Json& args, const std::string& button, int64_t clicks);

// Drags with the left button from "x"/"y" to "toX"/"toY" (or "x2"/"y2") in 20 steps. A step or
// release that fails still lets go of the button at the end point before the error is thrown.
Json drag(DeskState& state, Platform& platform, const Json& args);

// Scrolls at "x"/"y", else at the centre of the front window, else wherever the pointer is.
Json scroll(DeskState& state, Platform& platform, const Json& args);

}  // namespace zandrel
