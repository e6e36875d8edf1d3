/*
 * Turns key names into virtual key codes, codes into Key values, and lists of keys into modifier
 * flags. A name takes two lookups: keyCode() finds its code in the first table, then keyNamed()
 * passes that code to the second and dereferences the answer unchecked. The two tables therefore
 * have to change together: a code added to the first but not to the second would leave keyNamed()
 * with an empty optional. Both are constants built on first use.
 */
#include "desk/input/key_table.h"

namespace zandrel {

// Several names may share a code: "cmd", "meta" and "win" all give 55. Names here have to be
// lower-case, because keyCode() lower-cases its input before the lookup and could not match
// anything else.
const std::map<std::string, uint16_t>& keyCodes() {
  // Being static, the map is one object for all callers. keyCode() calls keyCodes() again to
  // compare its iterator with end(), which is valid only within the same map.
  static const std::map<std::string, uint16_t> table{
      // Letters.
      {"a", 0}, {"s", 1}, {"d", 2}, {"f", 3}, {"h", 4}, {"g", 5}, {"z", 6}, {"x", 7}, {"c", 8}, {"v", 9},
      {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14}, {"r", 15}, {"y", 16}, {"t", 17}, {"o", 31}, {"u", 32},
      {"i", 34}, {"p", 35}, {"l", 37}, {"j", 38}, {"k", 40}, {"n", 45}, {"m", 46},
      // Digits.
      {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"9", 25}, {"7", 26}, {"8", 28},
      {"0", 29},
      // Punctuation, each named by its own character.
      {"=", 24}, {"-", 27}, {"]", 30}, {"[", 33}, {"'", 39}, {";", 41}, {"\\", 42}, {",", 43}, {"/", 44},
      {".", 47}, {"`", 50},
      // Editing: backspace deletes backwards, delete and del forwards.
      {"enter", 36}, {"return", 36}, {"tab", 48}, {"space", 49}, {"backspace", 51}, {"delete", 117},
      {"del", 117}, {"escape", 53}, {"esc", 53}, {"insert", 114}, {"printscreen", 105},
      // Modifiers.
      {"cmd", 55}, {"command", 55}, {"meta", 55}, {"super", 55}, {"win", 55}, {"windows", 55}, {"shift", 56},
      {"capslock", 57}, {"alt", 58}, {"option", 58}, {"ctrl", 59}, {"control", 59}, {"fn", 63},
      // Function keys.
      {"f1", 122}, {"f2", 120}, {"f3", 99}, {"f4", 118}, {"f5", 96}, {"f6", 97}, {"f7", 98}, {"f8", 100},
      {"f9", 101}, {"f10", 109}, {"f11", 103}, {"f12", 111},
      // Navigation.
      {"home", 115}, {"pageup", 116}, {"end", 119}, {"pagedown", 121}, {"left", 123}, {"arrowleft", 123},
      {"right", 124}, {"arrowright", 124}, {"down", 125}, {"arrowdown", 125}, {"up", 126}, {"arrowup", 126},
  };
  return table;
}

std::optional<Key> keyForCode(uint16_t code) {
  // Virtual key codes as the bots know them; 54, 60, 61 and 62 are the right-hand modifiers, which
  // have no name.
  static const std::map<uint16_t, Key> keys{
      {0, Key::A}, {1, Key::S}, {2, Key::D}, {3, Key::F}, {4, Key::H}, {5, Key::G}, {6, Key::Z}, {7, Key::X},
      {8, Key::C}, {9, Key::V}, {11, Key::B}, {12, Key::Q}, {13, Key::W}, {14, Key::E}, {15, Key::R},
      {16, Key::Y}, {17, Key::T}, {31, Key::O}, {32, Key::U}, {34, Key::I}, {35, Key::P}, {37, Key::L},
      {38, Key::J}, {40, Key::K}, {45, Key::N}, {46, Key::M},
      {18, Key::Digit1}, {19, Key::Digit2}, {20, Key::Digit3}, {21, Key::Digit4}, {22, Key::Digit6},
      {23, Key::Digit5}, {25, Key::Digit9}, {26, Key::Digit7}, {28, Key::Digit8}, {29, Key::Digit0},
      {24, Key::Equal}, {27, Key::Minus}, {30, Key::RightBracket}, {33, Key::LeftBracket}, {39, Key::Apostrophe},
      {41, Key::Semicolon}, {42, Key::Backslash}, {43, Key::Comma}, {44, Key::Slash}, {47, Key::Period},
      {50, Key::Grave},
      {36, Key::Enter}, {48, Key::Tab}, {49, Key::Space}, {51, Key::Backspace}, {117, Key::ForwardDelete},
      {53, Key::Escape}, {114, Key::Insert}, {105, Key::PrintScreen},
      {55, Key::Command}, {56, Key::Shift}, {57, Key::CapsLock}, {58, Key::Option}, {59, Key::Control},
      {63, Key::Function}, {54, Key::RightCommand}, {60, Key::RightShift}, {61, Key::RightOption},
      {62, Key::RightControl},
      {122, Key::F1}, {120, Key::F2}, {99, Key::F3}, {118, Key::F4}, {96, Key::F5}, {97, Key::F6}, {98, Key::F7},
      {100, Key::F8}, {101, Key::F9}, {109, Key::F10}, {103, Key::F11}, {111, Key::F12},
      {115, Key::Home}, {116, Key::PageUp}, {119, Key::End}, {121, Key::PageDown}, {123, Key::Left},
      {124, Key::Right}, {125, Key::Down}, {126, Key::Up},
  };
  // Code 0 is a real key, A, so a miss has to be an empty optional rather than a zero.
  auto it = keys.find(code);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

// release() posts key-ups for exactly this list and then clears heldKeys, so a modifier that key()
// records but this list lacks would be forgotten while still down. Caps Lock is absent because it
// counts as an ordinary key.
const std::vector<Key>& modifierKeys() {
  static const std::vector<Key> keys{Key::Command,      Key::Shift,      Key::Option,      Key::Control,
                                     Key::RightCommand, Key::RightShift, Key::RightOption, Key::RightControl,
                                     Key::Function};
  return keys;
}

Modifiers modifiersOf(const std::vector<Key>& keys) {
  Modifiers modifiers;
  for (Key key : keys) {
    // Left and right hand give the same flag: RightCommand adds Modifier::Command. Caps Lock
    // yields no modifier and is skipped.
    if (auto modifier = modifierOf(key)) modifiers.add(*modifier);
  }
  return modifiers;
}

}  // namespace zandrel
