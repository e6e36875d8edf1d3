#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <string>

namespace zandrel::linux::wayland {

using Keysym = uint32_t;

// The keysym lookups of libxkbcommon, opened the first time a key is pressed on Wayland. Throws
// std::runtime_error naming the library when it cannot be loaded; a later call tries again.
struct XkbKeysyms {
  decltype(&xkb_keysym_get_name) getName;
  decltype(&xkb_utf32_to_keysym) fromUtf32;
};
const XkbKeysyms& xkbKeysyms();

// The keysym's name as a keymap's symbols section writes it ("eacute", "U1F600").
std::string keysymName(Keysym sym);

// The keysym that types one Unicode code point: a legacy keysym where one exists, else the Unicode
// keysym. Tab, line feed and carriage return are the Tab and Return keys; 0 for code points no
// keysym stands for (other control characters, surrogates).
Keysym keysymForCodePoint(char32_t codePoint);

}  // namespace zandrel::linux::wayland
