#include "desk/input/key_table.h"

namespace zandrel {

const std::map<std::string, Key>& keyNames() {
  static const std::map<std::string, Key> table{
      // Letters.
      {"a", Key::A}, {"s", Key::S}, {"d", Key::D}, {"f", Key::F}, {"h", Key::H}, {"g", Key::G}, {"z", Key::Z},
      {"x", Key::X}, {"c", Key::C}, {"v", Key::V},
      {"b", Key::B}, {"q", Key::Q}, {"w", Key::W}, {"e", Key::E}, {"r", Key::R}, {"y", Key::Y}, {"t", Key::T},
      {"o", Key::O}, {"u", Key::U},
      {"i", Key::I}, {"p", Key::P}, {"l", Key::L}, {"j", Key::J}, {"k", Key::K}, {"n", Key::N}, {"m", Key::M},
      // Digits.
      {"1", Key::Digit1}, {"2", Key::Digit2}, {"3", Key::Digit3}, {"4", Key::Digit4}, {"6", Key::Digit6},
      {"5", Key::Digit5}, {"9", Key::Digit9}, {"7", Key::Digit7}, {"8", Key::Digit8},
      {"0", Key::Digit0},
      // Punctuation, each named by its own character.
      {"=", Key::Equal}, {"-", Key::Minus}, {"]", Key::RightBracket}, {"[", Key::LeftBracket}, {"'", Key::Apostrophe},
      {";", Key::Semicolon}, {"\\", Key::Backslash}, {",", Key::Comma}, {"/", Key::Slash},
      {".", Key::Period}, {"`", Key::Grave},
      // Editing: backspace deletes backwards, delete and del forwards.
      {"enter", Key::Enter}, {"return", Key::Enter}, {"tab", Key::Tab}, {"space", Key::Space},
      {"backspace", Key::Backspace}, {"delete", Key::ForwardDelete},
      {"del", Key::ForwardDelete}, {"escape", Key::Escape}, {"esc", Key::Escape}, {"insert", Key::Insert},
      {"printscreen", Key::PrintScreen},
      // Modifiers.
      {"cmd", Key::Command}, {"command", Key::Command}, {"meta", Key::Command}, {"super", Key::Command},
      {"win", Key::Command}, {"windows", Key::Command}, {"shift", Key::Shift},
      {"capslock", Key::CapsLock}, {"alt", Key::Option}, {"option", Key::Option}, {"ctrl", Key::Control},
      {"control", Key::Control}, {"fn", Key::Function},
      // Function keys.
      {"f1", Key::F1}, {"f2", Key::F2}, {"f3", Key::F3}, {"f4", Key::F4}, {"f5", Key::F5}, {"f6", Key::F6},
      {"f7", Key::F7}, {"f8", Key::F8},
      {"f9", Key::F9}, {"f10", Key::F10}, {"f11", Key::F11}, {"f12", Key::F12},
      // Navigation.
      {"home", Key::Home}, {"pageup", Key::PageUp}, {"end", Key::End}, {"pagedown", Key::PageDown},
      {"left", Key::Left}, {"arrowleft", Key::Left},
      {"right", Key::Right}, {"arrowright", Key::Right}, {"down", Key::Down}, {"arrowdown", Key::Down},
      {"up", Key::Up}, {"arrowup", Key::Up},
  };
  return table;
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
