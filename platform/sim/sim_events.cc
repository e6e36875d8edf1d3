#include "platform/sim/sim_events.h"

#include <cstdio>
#include <map>

namespace zandrel::sim {

namespace {

std::string typeName(int type) {
  static const std::map<int, std::string> names = {
      {mouse_type::kLeftDown, "left-down"},    {mouse_type::kLeftUp, "left-up"},
      {mouse_type::kRightDown, "right-down"},  {mouse_type::kRightUp, "right-up"},
      {mouse_type::kMoved, "move"},            {mouse_type::kLeftDragged, "left-drag"},
      {mouse_type::kRightDragged, "right-drag"}, {mouse_type::kOtherDown, "other-down"},
      {mouse_type::kOtherUp, "other-up"},      {mouse_type::kOtherDragged, "other-drag"}};
  auto it = names.find(type);
  return it != names.end() ? it->second : "mouse-" + std::to_string(type);
}

// Coordinates print as integers when whole, else with what fraction they have.
std::string coordinate(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string hex(uint64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, value ? "0x%llx" : "%llu", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

std::optional<Point> SimEvents::pointer() {
  if (!pointerReadable_) return std::nullopt;
  return pointer_;
}

bool SimEvents::post(const InputEvent& event) {
  if (refuse_ && refuse_(event)) return false;
  // Like the real event system, every mouse event carries the pointer to its place.
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) pointer_ = mouse->at;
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
    const auto* key = std::get_if<KeyEvent>(&posted.event);
    if (key && key->down) text += key->text;
  }
  return text;
}

std::string describe(const InputEvent& event) {
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    std::string line = typeName(mouse->type) + " b" + std::to_string(mouse->button) + " " + coordinate(mouse->at.x) +
                       "," + coordinate(mouse->at.y);
    if (mouse->clickState != 0) line += " click " + std::to_string(mouse->clickState);
    return line;
  }
  if (const auto* scroll = std::get_if<ScrollEvent>(&event)) {
    return "scroll " + std::to_string(scroll->vertical) + "," + std::to_string(scroll->horizontal);
  }
  const auto& key = std::get<KeyEvent>(event);
  std::string direction = key.down ? "down" : "up";
  if (!key.text.empty()) {
    std::string line = "text-" + direction + " \"" + key.text + "\"";
    if (key.code != 0 || key.flags != 0) line += " code " + std::to_string(key.code) + " flags " + hex(key.flags);
    return line;
  }
  return "key-" + direction + " " + std::to_string(key.code) + " flags " + hex(key.flags);
}

}  // namespace zandrel::sim
