#include "desk/input/key_table.h"

namespace zandrel {

const std::map<std::string, uint16_t>& keyCodes() {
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

const std::set<uint16_t>& modifierCodes() {
  static const std::set<uint16_t> codes{55, 56, 58, 59, 54, 60, 61, 62, 63};
  return codes;
}

uint64_t flagsFor(const std::vector<uint16_t>& codes) {
  uint64_t flags = 0;
  for (uint16_t code : codes) {
    switch (code) {
      case 55: case 54: flags |= kFlagCommand; break;
      case 56: case 60: flags |= kFlagShift; break;
      case 58: case 61: flags |= kFlagAlternate; break;
      case 59: case 62: flags |= kFlagControl; break;
      case 63: flags |= kFlagSecondaryFn; break;
      default: break;
    }
  }
  return flags;
}

}  // namespace zandrel
