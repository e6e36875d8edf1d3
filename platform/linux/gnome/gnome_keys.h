#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"

namespace zandrel::linux::gnome {

// The evdev code Mutter's remote desktop presses for a named key: the keys of a US keyboard, so that
// shortcuts and key names mean what they mean on any Linux desktop (as on the other backends).
// Command presses Control (the bots' cmd+c is Control+C here); 0 for a key there is none of (fn).
uint32_t evdevCode(Key key);

// The keysym that types one code point: a legacy keysym where one exists, else the Unicode keysym
// (0x01000000 + the code point). Tab, line feed and carriage return are Tab and Return; 0 for code
// points no keysym stands for (other control characters, surrogates, beyond Unicode).
uint32_t keysymFor(char32_t codePoint);

// "U+00E9 'é'", for the sentences about a character.
std::string describeCodePoint(char32_t codePoint);

// What Mutter's remote desktop types by keysym, measured on Mutter 43: only keysyms that its current
// keyboard layout has on some key and level (it adds the level's modifiers itself); any other keysym
// it drops with a log line, so a character outside the layout is never typed.
inline constexpr const char* kLayoutLimit =
    "GNOME's remote desktop types only characters of the current keyboard layout";

}  // namespace zandrel::linux::gnome
