#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace zandrel {

// The names a bot may press, lower-case, each with its virtual key code. Shifted characters
// ("!", an upper-case letter as distinct from its key), keypad keys and keys beyond f12 have no name.
const std::map<std::string, uint16_t>& keyCodes();

// The key a virtual key code stands for; nothing for a code that no key has.
std::optional<Key> keyForCode(uint16_t code);

// Every modifier key, left and right hand, in the order release() lets go of them.
const std::vector<Key>& modifierKeys();

// The modifiers held while these keys are down; keys that are not modifiers add nothing.
Modifiers modifiersOf(const std::vector<Key>& keys);

}  // namespace zandrel
