#include "desk/journal/journal_record.h"

#include <array>
#include <string_view>

#include "desk/base/text.h"

namespace zandrel {

namespace {

constexpr std::array<std::string_view, 15> kActing = {
    "move",      "click",     "double_click", "right_click",  "drag",         "scroll",   "type_text", "press_key",
    "hotkey",    "type_into", "release",      "focus_window", "launch_app",   "click_element", "set_value"};

// Replaces a string argument with its length in characters.
void keepLengthOnly(Json& object, const std::string& key, const std::string& lengthKey) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return;
  int64_t length = static_cast<int64_t>(characterCount(found->get<std::string>()));
  object.erase(found);
  object[lengthKey] = length;
}

}  // namespace

bool actsOnDesktop(const std::string& op) {
  for (std::string_view acting : kActing) {
    if (op == acting) return true;
  }
  return false;
}

Json recordedArgs(const std::string& op, const Json& args, bool keepText) {
  Json recorded = args;
  if (keepText || !recorded.is_object()) return recorded;
  if (op == "type_text" || op == "type_into") keepLengthOnly(recorded, "text", "textLength");
  if (op == "set_value") keepLengthOnly(recorded, "value", "valueLength");
  return recorded;
}

Json recordedResult(const Json& result, bool keepText) {
  if (!result.is_object()) return result;
  Json recorded = result;
  if (auto image = recorded.find("image"); image != recorded.end() && image->is_string()) {
    int64_t bytes = static_cast<int64_t>(image->get_ref<const std::string&>().size());
    recorded.erase(image);
    recorded["imageBytes"] = bytes;
  }
  if (!keepText) keepLengthOnly(recorded, "valueAfterTyping", "valueAfterTypingLength");
  return recorded;
}

}  // namespace zandrel
