#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/geometry.h"

namespace zandrel {

// Mouse event types, numbered as the tool server's logic knows them.
namespace mouse_type {
inline constexpr int kLeftDown = 1;
inline constexpr int kLeftUp = 2;
inline constexpr int kRightDown = 3;
inline constexpr int kRightUp = 4;
inline constexpr int kMoved = 5;
inline constexpr int kLeftDragged = 6;
inline constexpr int kRightDragged = 7;
inline constexpr int kOtherDown = 25;
inline constexpr int kOtherUp = 26;
inline constexpr int kOtherDragged = 27;
}  // namespace mouse_type

// One pointer event at a place in screen points. Button 0 is the left button, 1 the right, 2 the
// middle one. A click state of 0 leaves the platform's default; 2 marks the second click of a double
// click, 3 the third of a triple click.
struct MouseEvent {
  int type = mouse_type::kMoved;
  Point at;
  int button = 0;
  int64_t clickState = 0;
  bool operator==(const MouseEvent&) const = default;
};

// One wheel event in whole lines; positive vertical scrolls up, positive horizontal scrolls left.
struct ScrollEvent {
  int32_t vertical = 0;
  int32_t horizontal = 0;
  bool operator==(const ScrollEvent&) const = default;
};

// One key going down or up. The code is a virtual key code of the key-name table; flags are the
// modifier flags the event carries. When text is not empty the event types exactly that text (UTF-8,
// one user-perceived character) and the code is 0.
struct KeyEvent {
  uint16_t code = 0;
  bool down = true;
  uint64_t flags = 0;
  std::string text;
  bool operator==(const KeyEvent&) const = default;
};

using InputEvent = std::variant<MouseEvent, ScrollEvent, KeyEvent>;

// Synthetic input posted as hardware input, so it reaches whatever window is under the pointer or
// has the keyboard focus. Abstract so that the simulated desktop can log every event with its time.
class Events {
public:
  virtual ~Events() = default;
  // The pointer position in screen points; nothing when it cannot be read.
  virtual std::optional<Point> pointer() = 0;
  // Creates and posts one event. Returns false when the platform could not create it; then nothing
  // was posted. A key-up with text always succeeds after its key-down did, so a typed character
  // never leaves a key down.
  virtual bool post(const InputEvent& event) = 0;
};

}  // namespace zandrel
