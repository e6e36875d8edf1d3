#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace zandrel {

// The names a bot may press, lower-case, each with its key. Shifted characters ("!", an upper-case
// letter as distinct from its key), keypad keys, keys beyond f12 and the right-hand modifiers have no
// name.
const std::map<std::string, Key>& keyNames();

// Every modifier key, left and right hand, in the order release() lets go of them.
const std::vector<Key>& modifierKeys();

// The modifiers held while these keys are down; keys that are not modifiers add nothing.
Modifiers modifiersOf(const std::vector<Key>& keys);

}  // namespace zandrel
