#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace zandrel::linux::x11 {

using Keysym = uint32_t;

// The X keysym a key presses; 0 for a key X does not have (fn). The command key presses Control_L:
// the shortcuts bots send (cmd+c, cmd+a) are Control shortcuts here.
Keysym keysymForKey(Key key);

// The keysym that types one Unicode code point whatever the keyboard layout. Tab, line feed and
// carriage return are the Tab and Return keys.
Keysym keysymForCodePoint(char32_t codePoint);

}  // namespace zandrel::linux::x11
