#include "desk/input/keyboard.h"

#include <exception>


#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/input/key_table.h"
#include "desk/input/mouse.h"

namespace zandrel {

Key keyNamed(const std::string& name) {
  auto it = keyNames().find(lowercased(trimHorizontal(name)));
  if (it == keyNames().end()) throw TargetError("Unknown key \"" + name + "\"");
  return it->second;
}

void key(DeskState& state, Platform& platform, Key key, bool down, Modifiers modifiers) {
  if (!platform.events.post(KeyEvent{key, down, modifiers})) throw TargetError("Could not create a key event");
  if (!isModifier(key)) return;
  if (down) {
    state.heldKeys.insert(key);
  } else {
    state.heldKeys.erase(key);
  }
}

void press(DeskState& state, Platform& platform, const std::vector<std::string>& names) {
  std::vector<Key> modifiers;
  std::vector<Key> others;
  for (const std::string& name : names) {
    Key pressed = keyNamed(name);
    (isModifier(pressed) ? modifiers : others).push_back(pressed);
  }
  for (Key modifier : modifiers) key(state, platform, modifier, true, {});
  Modifiers held = modifiersOf(modifiers);
  for (Key other : others) {
    key(state, platform, other, true, held);
    sleepMs(platform, 8);
    key(state, platform, other, false, held);
  }
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) key(state, platform, *it, false, {});
  sleepMs(platform, 40);
}

void release(DeskState& state, Platform& platform) {
  for (Key modifier : modifierKeys()) platform.events.post(KeyEvent{modifier, false, {}});
  state.heldKeys.clear();
  Point at = cursor(platform);
  for (Button button : {Button::Left, Button::Right, Button::Middle}) {
    platform.events.post(MouseEvent{MouseAction::Up, at, button, 0});
  }
  state.heldButtons.clear();
}

void letGoOfEverything(DeskState& state, Platform& platform) {
  // On the way out a desktop that cannot be reached (gone, or never there, as in a Wayland session
  // without X) holds nothing of ours: there is nothing to let go of, and the exit must go on.
  try {
    release(state, platform);
    platform.events.restoreKeyboard();
  } catch (const std::exception&) {
  }
}

}  // namespace zandrel
