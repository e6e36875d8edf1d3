#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace zandrel {

// The keys the logic can press, one row per physical key. Left- and right-hand modifiers are
// separate keys; Command is the key the bots' shortcuts are written with, whatever the platform
// presses for it.
enum class Key : uint8_t {
  // Letters.
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  // Digits.
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  // Punctuation of the main block.
  Equal, Minus, RightBracket, LeftBracket, Apostrophe, Semicolon, Backslash, Comma, Slash, Period, Grave,
  // Editing; Backspace deletes backwards, ForwardDelete forwards.
  Enter, Tab, Space, Backspace, ForwardDelete, Escape, Insert, PrintScreen,
  // Modifiers and locks.
  Command, Shift, CapsLock, Option, Control, Function, RightCommand, RightShift, RightOption, RightControl,
  // Function keys.
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // Navigation.
  Home, PageUp, End, PageDown, Left, Right, Down, Up,
};

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Up) + 1;

// Each key's name for logs and test transcripts, in the order of the rows above.
inline constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "=", "-", "]", "[", "'", ";", "\\", ",", "/", ".", "`",
    "enter", "tab", "space", "backspace", "delete", "escape", "insert", "printscreen",
    "cmd", "shift", "capslock", "option", "ctrl", "fn", "right-cmd", "right-shift", "right-option",
    "right-ctrl",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "home", "pageup", "end", "pagedown", "left", "right", "down", "up",
};

constexpr std::string_view keyName(Key key) { return kKeyNames[static_cast<size_t>(key)]; }

// The modifiers a key event can carry. Either hand's key sets the same modifier.
enum class Modifier : uint8_t { Command, Shift, Option, Control, Function };

// A set of modifiers, as a pressed key sees them held.
class Modifiers {
public:
  constexpr Modifiers() = default;
  constexpr Modifiers(std::initializer_list<Modifier> modifiers) {
    for (Modifier m : modifiers) add(m);
  }
  constexpr void add(Modifier m) { bits_ |= bit(m); }
  constexpr bool has(Modifier m) const { return (bits_ & bit(m)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool operator==(const Modifiers&) const = default;

private:
  static constexpr uint8_t bit(Modifier m) { return static_cast<uint8_t>(1u << static_cast<unsigned>(m)); }
  uint8_t bits_ = 0;
};

// The modifier a key sets while it is down; Caps Lock sets none, it is a key like any other.
constexpr std::optional<Modifier> modifierOf(Key key) {
  switch (key) {
    case Key::Command: case Key::RightCommand: return Modifier::Command;
    case Key::Shift: case Key::RightShift: return Modifier::Shift;
    case Key::Option: case Key::RightOption: return Modifier::Option;
    case Key::Control: case Key::RightControl: return Modifier::Control;
    case Key::Function: return Modifier::Function;
    default: return std::nullopt;
  }
}

constexpr bool isModifier(Key key) { return modifierOf(key).has_value(); }

}  // namespace zandrel
