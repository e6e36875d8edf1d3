#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Named keys and key combinations, pressed the way a person presses them: modifiers first, then
// the other keys one after another, then the modifiers let go in reverse order.

// The code of a key name, compared trimmed and lower-cased. Throws TargetError
// "Unknown key \"<name>\"" with the name exactly as given.
uint16_t keyCode(const std::string& name);

// Posts one key event with these flags and keeps heldKeys up to date for modifiers. Throws
// TargetError "Could not create a key event".
void key(DeskState& state, Platform& platform, uint16_t code, bool down, uint64_t flags);

// Presses the named keys as one combination. Every name is checked before anything is pressed.
// When an event fails part-way, modifiers already down stay down (and in heldKeys) until release().
void press(DeskState& state, Platform& platform, const std::vector<std::string>& names);

// Lets go of every modifier key and every mouse button, whether or not it is recorded as held.
// Never fails.
void release(DeskState& state, Platform& platform);

}  // namespace zandrel
