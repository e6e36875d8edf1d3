#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Named keys and key combinations, pressed the way a person presses them: modifiers first, then
// the other keys one after another, then the modifiers let go in reverse order.

// The key a name presses, the name compared trimmed and lower-cased. Throws TargetError
// "Unknown key \"<name>\"" with the name exactly as given.
Key keyNamed(const std::string& name);

// Posts one key event with these modifiers and keeps heldKeys up to date for modifier keys. Throws
// TargetError "Could not create a key event".
void key(DeskState& state, Platform& platform, Key key, bool down, Modifiers modifiers);

// Presses the named keys as one combination. Every name is checked before anything is pressed.
// When an event fails part-way, modifiers already down stay down (and in heldKeys) until release().
void press(DeskState& state, Platform& platform, const std::vector<std::string>& names);

// Lets go of every modifier key and every mouse button, whether or not it is recorded as held.
// Never fails.
void release(DeskState& state, Platform& platform);

// What the tool server does before it ends: release(), then the platform lets go of the keys it
// holds on its own account and gives back what it changed in the keyboard layout.
void letGoOfEverything(DeskState& state, Platform& platform);

}  // namespace zandrel
