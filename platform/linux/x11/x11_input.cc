#include "platform/linux/x11/x11_input.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/linux/system/text_input.h"
#include "platform/linux/x11/x11_extensions.h"
#include "platform/linux/x11/x11_keys.h"
#include "platform/linux/x11/x11_reply.h"

namespace zandrel::linux::x11 {

namespace {

int16_t rootCoordinate(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::round(value);
  return static_cast<int16_t>(std::clamp(rounded, static_cast<double>(std::numeric_limits<int16_t>::min()),
                                         static_cast<double>(std::numeric_limits<int16_t>::max())));
}

uint8_t xButton(Button button) {
  switch (button) {
    case Button::Right: return 3;
    case Button::Middle: return 2;
    case Button::Left: break;
  }
  return 1;
}

// How old the keyboard state asked for after a character may be when the next character comes.
constexpr int64_t kAskedStateFreshMs = 50;

// The server reports the keyboard group in bits 13 and 14 of the core state.
int groupOf(uint16_t state) { return (state >> 13) & 3; }

}  // namespace

X11Input::~X11Input() {
  xcb_connection_t* c = seenGeneration_ ? x_.get() : nullptr;
  if (c && x_.generation() == seenGeneration_) restoreKeyboard();
}

void X11Input::restoreKeyboard() {
  xcb_connection_t* c = connection();
  if (!c) return;
  // Keys first: a keycode given back while still down would be let go of as a different symbol.
  releaseText(c);
  for (const auto& [key, keycode] : namedDown_) fake(c, XCB_KEY_RELEASE, keycode);
  namedDown_.clear();
  keymap_.restore(c);
  xcb_flush(c);
}

xcb_connection_t* X11Input::connection() {
  xcb_connection_t* c = x_.get();
  if (c && x_.generation() != seenGeneration_) {
    seenGeneration_ = x_.generation();
    askedState_.reset();
    keymap_.reset();
    namedDown_.clear();
    textDown_ = 0;
    textShift_ = 0;
    const xcb_query_extension_reply_t* xtest = c ? xcb_get_extension_data(c, xTest().id) : nullptr;
    haveXTest_ = xtest && xtest->present;
  }
  return c && haveXTest_ ? c : nullptr;
}

std::optional<Point> X11Input::pointer() {
  xcb_connection_t* c = x_.get();
  if (!c) return std::nullopt;
  auto reply = xreply(awaitReply<xcb_query_pointer_reply_t>(c, xcb_query_pointer(c, x_.root()), nullptr));
  if (!reply) return std::nullopt;
  return x_.toPoints(reply->root_x, reply->root_y);
}

bool X11Input::post(const InputEvent& event) {
  xcb_connection_t* c = connection();
  if (!c) return false;
  const auto* text = std::get_if<TextEvent>(&event);
  if (!text) forgetAskedState(c);
  bool posted = std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, MouseEvent>) return postMouse(c, e);
        if constexpr (std::is_same_v<E, ScrollEvent>) return postScroll(c, e);
        if constexpr (std::is_same_v<E, KeyEvent>) return postKey(c, e);
        if constexpr (std::is_same_v<E, TextEvent>) return postText(c, e);
      },
      event);
  // The next character will need the keyboard state: asking now, while the caller pauses, spares
  // typing a round trip per character.
  if (text && !text->down) askState(c);
  // Each event leaves at once, so that the caller's pauses separate them on the server.
  xcb_flush(c);
  return posted;
}

void X11Input::fake(xcb_connection_t* c, uint8_t type, uint8_t detail, Point at) {
  xTest().fakeInput(c, type, detail, XCB_CURRENT_TIME, x_.root(), rootCoordinate(at.x), rootCoordinate(at.y), 0);
}

bool X11Input::postMouse(xcb_connection_t* c, const MouseEvent& event) {
  Point root = x_.toRoot(event.at);
  // Buttons act where the pointer is, so the pointer goes to the event's place first.
  fake(c, XCB_MOTION_NOTIFY, 0, root);
  if (event.action == MouseAction::Down) fake(c, XCB_BUTTON_PRESS, xButton(event.button));
  if (event.action == MouseAction::Up) fake(c, XCB_BUTTON_RELEASE, xButton(event.button));
  return true;
}

bool X11Input::postScroll(xcb_connection_t* c, const ScrollEvent& event) {
  auto clicks = [&](int32_t lines, uint8_t positive, uint8_t negative) {
    uint8_t button = lines > 0 ? positive : negative;
    for (int64_t i = 0; i < std::abs(static_cast<int64_t>(lines)); ++i) {
      fake(c, XCB_BUTTON_PRESS, button);
      fake(c, XCB_BUTTON_RELEASE, button);
    }
  };
  clicks(event.vertical, 4, 5);
  clicks(event.horizontal, 6, 7);
  return true;
}

bool X11Input::postKey(xcb_connection_t* c, const KeyEvent& event) {
  Keysym sym = keysymForKey(event.key);
  // A key with no X counterpart (fn) is pressed as nothing at all.
  if (sym == 0) return true;
  int group = groupOf(keyboardState(c).value_or(0));
  if (!event.down) {
    // A key this backend did not press is lifted only when the layout has it: a key that was never
    // down needs no release.
    auto down = namedDown_.find(event.key);
    uint8_t keycode = down != namedDown_.end() ? down->second : keymap_.find(c, sym, group);
    if (down != namedDown_.end()) namedDown_.erase(down);
    if (keycode != 0) fake(c, XCB_KEY_RELEASE, keycode);
    return true;
  }
  uint8_t keycode = keymap_.keycodeFor(c, sym, group, busyKeycodes());
  if (keycode == 0) return false;
  namedDown_[event.key] = keycode;
  fake(c, XCB_KEY_PRESS, keycode);
  return true;
}

// A character of several code points (an emoji with a skin tone) goes out as those code points in
// order; the last one stays down until the character's key-up.
bool X11Input::postText(xcb_connection_t* c, const TextEvent& event) {
  releaseText(c);
  if (!event.down) return true;
  uint16_t state = stateForText(c).value_or(0);
  std::vector<char32_t> points = codePoints(event.text);
  for (size_t i = 0; i < points.size(); ++i) {
    if (!pressCodePoint(c, points[i], state, i + 1 == points.size())) return i > 0;
  }
  return true;
}

// Characters of the current layout are typed with its own keys (Shift for the second level), which
// leaves the keyboard mapping alone: every change of it makes every client, the window manager
// included, reload its keymap. Anything else, and everything while Shift, Caps Lock or the third
// level is already active, goes through a lent keycode that types the character at any level.
bool X11Input::pressCodePoint(xcb_connection_t* c, char32_t codePoint, uint16_t state, bool last) {
  Keysym sym = keysymForCodePoint(codePoint);
  constexpr uint16_t kChangesLevel = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_5;
  bool levelsFree = (state & kChangesLevel) == 0;
  uint8_t shiftKey = levelsFree ? keymap_.find(c, XK_Shift_L, groupOf(state)) : 0;
  std::optional<LayoutKey> key;
  if (levelsFree) key = keymap_.inLayout(c, sym, groupOf(state));
  if (key && key->level == 1 && shiftKey == 0) key.reset();
  if (!key) key = keymap_.lend(c, sym, busyKeycodes(), shiftKey != 0);
  if (!key) return false;
  uint8_t shift = key->level == 1 ? shiftKey : 0;
  if (shift != 0) fake(c, XCB_KEY_PRESS, shift);
  fake(c, XCB_KEY_PRESS, key->keycode);
  textDown_ = key->keycode;
  textShift_ = shift;
  if (!last) releaseText(c);
  return true;
}

void X11Input::releaseText(xcb_connection_t* c) {
  if (textDown_ != 0) fake(c, XCB_KEY_RELEASE, textDown_);
  if (textShift_ != 0) fake(c, XCB_KEY_RELEASE, textShift_);
  textDown_ = 0;
  textShift_ = 0;
}

std::optional<uint16_t> X11Input::keyboardState(xcb_connection_t* c) {
  auto reply = xreply(awaitReply<xcb_query_pointer_reply_t>(c, xcb_query_pointer(c, x_.root()), nullptr));
  if (!reply) return std::nullopt;
  return reply->mask;
}

void X11Input::askState(xcb_connection_t* c) {
  forgetAskedState(c);
  askedState_ = xcb_query_pointer(c, x_.root());
  askedAtMs_ = clock_.nowMs();
}

void X11Input::forgetAskedState(xcb_connection_t* c) {
  if (askedState_) xcb_discard_reply(c, askedState_->sequence);
  askedState_.reset();
}

// The state asked for after the last character is used while it is a moment old: a modifier the
// user pressed since then is seen one character late at most.
std::optional<uint16_t> X11Input::stateForText(xcb_connection_t* c) {
  if (!askedState_ || clock_.nowMs() - askedAtMs_ > kAskedStateFreshMs) return keyboardState(c);
  auto reply = xreply(awaitReply<xcb_query_pointer_reply_t>(c, *askedState_, nullptr));
  askedState_.reset();
  if (!reply) return keyboardState(c);
  return reply->mask;
}

std::set<uint8_t> X11Input::busyKeycodes() const {
  std::set<uint8_t> busy;
  for (const auto& [code, keycode] : namedDown_) busy.insert(keycode);
  if (textDown_ != 0) busy.insert(textDown_);
  if (textShift_ != 0) busy.insert(textShift_);
  return busy;
}

}  // namespace zandrel::linux::x11
