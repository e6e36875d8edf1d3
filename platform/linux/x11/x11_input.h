#pragma once

#include <xcb/xcb.h>

#include <map>
#include <set>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/linux/x11/x11_connection.h"
#include "platform/linux/x11/x11_keymap.h"

namespace zandrel::linux::x11 {

// Synthetic input through XTest, delivered by the X server exactly like hardware input.
// Buttons: left 1, middle 2, right 3; the wheel is buttons 4 to 7, one click per line. A button
// held while the pointer moves is a drag, so drag events are moves. X has no click-count field:
// toolkits count clicks by time and distance, which the logic's pauses already satisfy. Modifier
// flags are not sent either: the server derives them from the modifier keys held.
class X11Input : public Events {
public:
  X11Input(X11Connection& x, Clock& clock) : x_(x), clock_(clock), keymap_(clock) {}
  ~X11Input() override;
  X11Input(const X11Input&) = delete;
  X11Input& operator=(const X11Input&) = delete;

  std::optional<Point> pointer() override;
  bool post(const InputEvent& event) override;
  void restoreKeyboard() override;

private:
  xcb_connection_t* connection();
  void fake(xcb_connection_t* c, uint8_t type, uint8_t detail, Point at = {});
  bool postMouse(xcb_connection_t* c, const MouseEvent& event);
  bool postScroll(xcb_connection_t* c, const ScrollEvent& event);
  bool postKey(xcb_connection_t* c, const KeyEvent& event);
  bool postText(xcb_connection_t* c, const TextEvent& event);
  // The modifier and keyboard-group state of the core keyboard; nothing when it cannot be read.
  std::optional<uint16_t> keyboardState(xcb_connection_t* c);
  // The state for a typed character: asked for after the previous one when that is recent, else now.
  std::optional<uint16_t> stateForText(xcb_connection_t* c);
  void askState(xcb_connection_t* c);
  void forgetAskedState(xcb_connection_t* c);
  // Presses one code point; `last` stays down until the character's key-up. False when no key can
  // type it.
  bool pressCodePoint(xcb_connection_t* c, char32_t codePoint, uint16_t state, bool last);
  void releaseText(xcb_connection_t* c);
  std::set<uint8_t> busyKeycodes() const;

  X11Connection& x_;
  Clock& clock_;
  X11Keymap keymap_;
  uint64_t seenGeneration_ = 0;  // The connection the keymap and held keys belong to.
  bool haveXTest_ = false;
  // The keycode each named key went down with, so that its key-up lifts the same key.
  std::map<Key, uint8_t> namedDown_;
  // The key (and the Shift pressed with it) of the typed character whose key-up is still to come;
  // 0 when none.
  uint8_t textDown_ = 0;
  uint8_t textShift_ = 0;
  std::optional<xcb_query_pointer_cookie_t> askedState_;
  int64_t askedAtMs_ = 0;
};

}  // namespace zandrel::linux::x11
