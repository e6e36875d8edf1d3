#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zandrel {

// The names a bot may press, lower-case, each with its virtual key code. Shifted characters
// ("!", an upper-case letter as distinct from its key), keypad keys and keys beyond f12 have no name.
const std::map<std::string, uint16_t>& keyCodes();

// Codes that count as modifiers: left and right command, shift, option and control, and fn.
// Caps lock is an ordinary key here.
const std::set<uint16_t>& modifierCodes();

// Modifier flags carried by keys pressed while these modifiers are down.
inline constexpr uint64_t kFlagShift = 0x20000;
inline constexpr uint64_t kFlagControl = 0x40000;
inline constexpr uint64_t kFlagAlternate = 0x80000;
inline constexpr uint64_t kFlagCommand = 0x100000;
inline constexpr uint64_t kFlagSecondaryFn = 0x800000;

// The union of the flags of the codes; codes that are not modifiers add nothing.
uint64_t flagsFor(const std::vector<uint16_t>& codes);

}  // namespace zandrel
