#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/geometry.h"
#include "platform/keys.h"

namespace zandrel {

enum class Button : uint8_t { Left, Right, Middle };

// What a pointer event does: Move carries the pointer there; Down and Up press and let go of the
// button at the place; Drag moves the pointer with the button held.
enum class MouseAction : uint8_t { Move, Down, Up, Drag };

// One pointer event at a place in screen points. A click state of 0 leaves the platform's default;
// 2 marks the second click of a double click, 3 the third of a triple click.
struct MouseEvent {
  MouseAction action = MouseAction::Move;
  Point at;
  Button button = Button::Left;
  int64_t clickState = 0;
  bool operator==(const MouseEvent&) const = default;
};

// One wheel event in whole lines; positive vertical scrolls up, positive horizontal scrolls left.
struct ScrollEvent {
  int32_t vertical = 0;
  int32_t horizontal = 0;
  bool operator==(const ScrollEvent&) const = default;
};

// One named key going down or up, carrying the modifiers that are held while it is pressed.
struct KeyEvent {
  Key key = Key::A;
  bool down = true;
  Modifiers modifiers;
  bool operator==(const KeyEvent&) const = default;
};

// One typed character (UTF-8, one user-perceived character) going down or up, whatever key of the
// keyboard layout, if any, makes it.
struct TextEvent {
  std::string text;
  bool down = true;
  bool operator==(const TextEvent&) const = default;
};

using InputEvent = std::variant<MouseEvent, ScrollEvent, KeyEvent, TextEvent>;

// Synthetic input posted as hardware input, so it reaches whatever window is under the pointer or
// has the keyboard focus. Abstract so that the simulated desktop can log every event with its time.
class Events {
public:
  virtual ~Events() = default;
  // The pointer position in screen points; nothing when it cannot be read.
  virtual std::optional<Point> pointer() = 0;
  // Creates and posts one event. Returns false when the platform could not create it; then nothing
  // was posted. A text key-up always succeeds after its key-down did, so a typed character never
  // leaves a key down.
  virtual bool post(const InputEvent& event) = 0;
  // Lets go of every key this backend holds down on its own account (a typed character's key, a
  // named key still down) and undoes what it changed in the keyboard layout to type characters.
  // Called before the program exits; input may still be posted afterwards.
  virtual void restoreKeyboard() = 0;
};

}  // namespace zandrel
