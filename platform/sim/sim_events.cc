/*
 * Receives input events for the simulated desktop and puts them into words. Posting runs in a
 * fixed order: an event may be refused, then a mouse event moves the pointer, then the event is
 * logged with the virtual time, then the listeners react. The transcript and the typed text are
 * built afterwards from that log alone.
 */
#include "platform/sim/sim_events.h"

#include <cstdio>
#include <utility>

namespace zandrel::sim {

namespace {

std::string buttonName(Button button) {
  switch (button) {
    case Button::Right: return "right";
    case Button::Middle: return "other";
    // Left falls out to the common return, which also covers a value outside the named ones.
    case Button::Left: break;
  }
  return "left";
}

std::string actionName(const MouseEvent& mouse) {
  switch (mouse.action) {
    case MouseAction::Move: return "move";
    case MouseAction::Down: return buttonName(mouse.button) + "-down";
    case MouseAction::Up: return buttonName(mouse.button) + "-up";
    case MouseAction::Drag: return buttonName(mouse.button) + "-drag";
  }
  return "mouse";
}

std::string modifierNames(Modifiers modifiers) {
  // The order of this table fixes the output: Shift and Command together print as cmd+shift.
  static const std::pair<Modifier, const char*> names[] = {{Modifier::Command, "cmd"},
                                                           {Modifier::Shift, "shift"},
                                                           {Modifier::Option, "option"},
                                                           {Modifier::Control, "ctrl"},
                                                           {Modifier::Function, "fn"}};
  std::string out;
  for (const auto& [modifier, name] : names) {
    if (modifiers.has(modifier)) out += std::string(out.empty() ? "" : "+") + name;
  }
  return out;
}

// Coordinates print as integers when whole, else with what fraction they have.
std::string coordinate(double value) {
  char buffer[32];
  // %g drops trailing zeros and keeps six significant digits: 100.0 gives 100 and 12.5 gives 12.5.
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace

std::optional<Point> SimEvents::pointer() {
  if (!pointerReadable_) return std::nullopt;
  return pointer_;
}

bool SimEvents::post(const InputEvent& event) {
  // The key-up of a typed character cannot be refused, as on a real desktop: it only lets go of what
  // its key-down pressed.
  const auto* text = std::get_if<TextEvent>(&event);
  bool textUp = text && !text->down;
  // A refused event returns before anything changes, so the pointer, the log and the listeners
  // never see it.
  if (refuse_ && !textUp && refuse_(event)) return false;
  // Like the real event system, every mouse event carries the pointer to its place.
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) pointer_ = mouse->at;
  // Logged before the listeners run, so an event that a listener posts in reaction comes after its
  // cause.
  log_.push_back({clock_.nowMs(), event});
  for (const auto& listener : listeners_) listener(event);
  return true;
}

std::vector<std::string> SimEvents::transcript() const {
  std::vector<std::string> lines;
  for (const PostedEvent& posted : log_) lines.push_back(std::to_string(posted.timeMs) + " " + describe(posted.event));
  return lines;
}

std::string SimEvents::typedText() const {
  std::string text;
  for (const PostedEvent& posted : log_) {
    const auto* typed = std::get_if<TextEvent>(&posted.event);
    // Key-ups carry text too, so taking only the key-downs counts a typed character once.
    if (typed && typed->down) text += typed->text;
  }
  return text;
}

std::string describe(const InputEvent& event) {
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    std::string line = actionName(*mouse) + " " + coordinate(mouse->at.x) + "," + coordinate(mouse->at.y);
    if (mouse->clickState != 0) line += " click " + std::to_string(mouse->clickState);
    return line;
  }
  if (const auto* scroll = std::get_if<ScrollEvent>(&event)) {
    return "scroll " + std::to_string(scroll->vertical) + "," + std::to_string(scroll->horizontal);
  }
  if (const auto* text = std::get_if<TextEvent>(&event)) {
    return std::string(text->down ? "text-down" : "text-up") + " \"" + text->text + "\"";
  }
  // Whatever is left must be a KeyEvent; std::get throws for anything else.
  const auto& key = std::get<KeyEvent>(event);
  std::string line = std::string(key.down ? "key-down " : "key-up ") + std::string(keyName(key.key));
  if (!key.modifiers.empty()) line += " with " + modifierNames(key.modifiers);
  return line;
}

}  // namespace zandrel::sim
