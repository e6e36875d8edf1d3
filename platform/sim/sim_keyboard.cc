#include "platform/sim/sim_keyboard.h"

namespace zandrel::sim {

namespace {

constexpr uint16_t kEnterCode = 36;
constexpr uint16_t kACode = 0;
constexpr uint16_t kBackspaceCode = 51;
constexpr uint16_t kForwardDeleteCode = 117;
constexpr uint64_t kCommandFlag = 0x100000;

}  // namespace

SimKeyboard::SimKeyboard(SimEvents& events, SimApps& apps, SimAccessibility& accessibility)
    : apps_(apps), accessibility_(accessibility) {
  events.onPosted([this](const InputEvent& event) { received(event); });
}

void SimKeyboard::afterCharacters(int n, std::function<void()> theft) { thefts_.emplace_back(n, std::move(theft)); }

void SimKeyboard::stealFrontAfter(int n, int32_t pid) {
  afterCharacters(n, [this, pid] { apps_.setFront(pid); });
}

void SimKeyboard::stealFocusAfter(int n, NodePtr control) {
  afterCharacters(n, [this, control] { apps_.focus(control); });
}

bool SimKeyboard::editingKey(const KeyEvent& key) {
  if (!key.text.empty()) return false;
  if (key.code == kACode && (key.flags & kCommandFlag)) {
    if (key.down) accessibility_.selectAllInFocused();
    return true;
  }
  if (key.code == kBackspaceCode || key.code == kForwardDeleteCode) {
    if (key.down) accessibility_.deleteInFocused();
    return true;
  }
  return false;
}

void SimKeyboard::received(const InputEvent& event) {
  const auto* key = std::get_if<KeyEvent>(&event);
  if (key && editingKey(*key)) return;
  bool enter = key && key->text.empty() && key->code == kEnterCode;
  if (!key || (key->text.empty() && !enter)) return;
  if (key->down) {
    if (!key->text.empty()) {
      accessibility_.typeIntoFocused(key->text);
    } else if (SimApp* app = apps_.frontApp()) {
      NodePtr focused = app->focused.lock();
      if (focused && focused->role == "AXTextArea") accessibility_.typeIntoFocused("\n");
    }
    return;
  }
  ++characters_;
  for (auto& [n, theft] : thefts_) {
    if (n == characters_) theft();
  }
}

}  // namespace zandrel::sim
