#include "platform/sim/sim_keyboard.h"

namespace zandrel::sim {

SimKeyboard::SimKeyboard(SimEvents& events, SimApps& apps, SimAccessibility& accessibility, SimWindows& windows)
    : apps_(apps), accessibility_(accessibility), windows_(windows) {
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
  if (key.key == Key::A && key.modifiers.has(Modifier::Command)) {
    if (key.down) accessibility_.selectAllInFocused();
    return true;
  }
  if (key.key == Key::End) {
    if (key.down) accessibility_.caretToEndInFocused();
    return true;
  }
  if (key.key == Key::Backspace || key.key == Key::ForwardDelete) {
    if (key.down) accessibility_.deleteInFocused();
    return true;
  }
  return false;
}

void SimKeyboard::received(const InputEvent& event) {
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) return clicked(*mouse);
  const auto* text = std::get_if<TextEvent>(&event);
  const auto* key = std::get_if<KeyEvent>(&event);
  if (key && editingKey(*key)) return;
  bool enter = key && key->key == Key::Enter;
  if (!text && !enter) return;
  bool down = text ? text->down : key->down;
  if (down) {
    if (text) {
      accessibility_.typeIntoFocused(text->text);
    } else if (SimApp* app = apps_.frontApp()) {
      NodePtr focused = app->focused.lock();
      // Enter adds a line break only in a text area, but its key-up counts as a character
      // everywhere.
      if (focused && focused->role == "AXTextArea") accessibility_.typeIntoFocused("\n");
    }
    return;
  }
  // Counting on release lets the character land before a theft: with n = 3 it runs after the third
  // key-up, and once, since the count only grows.
  ++characters_;
  for (auto& [n, theft] : thefts_) {
    if (n == characters_) theft();
  }
}

void SimKeyboard::clicked(const MouseEvent& event) {
  if (event.action != MouseAction::Down) return;
  WindowEntry* window = windows_.at(event.at);
  if (!window || !window->ownerPid) return;
  // Copied first, since setFront may reorder the list that window belongs to.
  auto number = static_cast<uint32_t>(*window->number);
  if (apps_.find(static_cast<int32_t>(*window->ownerPid))) apps_.setFront(static_cast<int32_t>(*window->ownerPid));
  // Raised last, so that the clicked window ends on top even if its app has others.
  windows_.raise(number);
}

}  // namespace zandrel::sim
