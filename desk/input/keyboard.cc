#include "desk/input/keyboard.h"

#include <ranges>

#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/input/key_table.h"
#include "desk/input/mouse.h"

namespace zandrel {

uint16_t keyCode(const std::string& name) {
  auto it = keyCodes().find(lowercased(trimHorizontal(name)));
  if (it == keyCodes().end()) throw TargetError("Unknown key \"" + name + "\"");
  return it->second;
}

void key(DeskState& state, Platform& platform, uint16_t code, bool down, uint64_t flags) {
  if (!platform.events.post(KeyEvent{code, down, flags, {}})) throw TargetError("Could not create a key event");
  if (!modifierCodes().contains(code)) return;
  if (down) {
    state.heldKeys.insert(code);
  } else {
    state.heldKeys.erase(code);
  }
}

void press(DeskState& state, Platform& platform, const std::vector<std::string>& names) {
  std::vector<uint16_t> modifiers;
  std::vector<uint16_t> others;
  for (const std::string& name : names) {
    uint16_t code = keyCode(name);
    (modifierCodes().contains(code) ? modifiers : others).push_back(code);
  }
  for (uint16_t code : modifiers) key(state, platform, code, true, 0);
  uint64_t flags = flagsFor(modifiers);
  for (uint16_t code : others) {
    key(state, platform, code, true, flags);
    sleepMs(platform, 8);
    key(state, platform, code, false, flags);
  }
  for (uint16_t code : modifiers | std::views::reverse) key(state, platform, code, false, 0);
  sleepMs(platform, 40);
}

void release(DeskState& state, Platform& platform) {
  for (uint16_t code : {55, 56, 58, 59, 54, 60, 61, 62, 63}) {
    platform.events.post(KeyEvent{code, false, 0, {}});
    state.heldKeys.erase(code);
  }
  state.heldKeys.clear();
  Point at = cursor(platform);
  platform.events.post(MouseEvent{mouse_type::kLeftUp, at, 0, 0});
  platform.events.post(MouseEvent{mouse_type::kRightUp, at, 1, 0});
  platform.events.post(MouseEvent{mouse_type::kOtherUp, at, 2, 0});
  state.heldButtons.clear();
}

}  // namespace zandrel
