#include "desk/controls/control_typing.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/controls/element_actions.h"
#include "desk/input/keyboard.h"
#include "desk/input/typing.h"
#include "desk/windows/ax_access.h"
#include "desk/windows/element_names.h"
#include "desk/windows/focus.h"

namespace zandrel {

namespace {

constexpr int64_t kFocusSettleMs = 80;
constexpr int64_t kClickSettleMs = 80;
constexpr int64_t kClearSettleMs = 40;
constexpr int64_t kReadBackDelayMs = 150;
constexpr int kReadBackRetries = 10;
constexpr int64_t kReadBackRetryMs = 100;
// The caret is expected near the start of a box; its right end often holds buttons (clear, reveal).
constexpr double kClickInset = 60;

const char* const kGone =
    "Not typing: that control is gone (its window closed or changed). Read the controls again (find_element or "
    "get_accessibility_tree) and retry.";

// Asks the application to focus the box and gives it time to move the focus there.
void requestFocus(Platform& platform, const Element& box) {
  platform.accessibility.write(box, "AXFocused", true);
  sleepMs(platform, kFocusSettleMs);
}

// Clicks near the start of the box, where the caret goes; skipped when the box has no frame.
void clickIntoBox(Platform& platform, const Element& box) {
  std::optional<Rect> frame = axFrame(platform, box);
  if (!frame) return;
  clickAt(platform, {frame->x + std::min(kClickInset, frame->width / 2), frame->y + frame->height / 2});
  sleepMs(platform, kClickSettleMs);
}

bool holds(const std::optional<std::string>& value, const std::string& text) {
  return value && value->find(text) != std::string::npos;
}

// Whether the box shows the text still arriving: what it held before typing followed by a part of
// the text from its start. A box holding anything else has changed it and is not waited for.
bool arriving(const std::optional<std::string>& value, const std::string& before, const std::string& text) {
  if (!value || !value->starts_with(before)) return false;
  std::string_view typed = std::string_view(*value).substr(before.size());
  return typed.size() < text.size() && std::string_view(text).starts_with(typed);
}

// The box's value once the typed text has had time to arrive. Key events reach the application
// asynchronously and a busy one can still be taking the last characters after the first pause, so
// a box that shows the text arriving is read again for up to a second. A box that cannot be read,
// or holds something else, is not waited for.
std::optional<std::string> readBack(Platform& platform, const Element& box, const std::string& before,
                                    const std::string& text) {
  sleepMs(platform, kReadBackDelayMs);
  std::optional<std::string> value = readValue(platform, box);
  for (int retry = 0; retry < kReadBackRetries && !holds(value, text) && arriving(value, before, text); ++retry) {
    sleepMs(platform, kReadBackRetryMs);
    value = readValue(platform, box);
  }
  return value;
}

// Appending: the click near the start of the box left the caret there, and text typed there would
// land in the middle of what the box holds. The caret goes after the last character through the
// text interface where the box has one, else with the end-of-text key.
void caretToEnd(DeskState& state, Platform& platform, const Element& box, int32_t pid) {
  AxValue count = platform.accessibility.read(box, "AXNumberOfCharacters");
  if (const double* characters = std::get_if<double>(&count); characters && *characters >= 0) {
    if (platform.accessibility.write(box, "AXSelectedTextRange", *characters)) return;
  }
  ensureTypingTarget(state, platform, box, pid);
  press(state, platform, {"cmd", "end"});
}

}  // namespace

std::optional<std::string> readValue(Platform& platform, const Element& box) {
  return axString(platform, box, "AXValue");
}

void ensureTypingTarget(DeskState& state, Platform& platform, const Element& box, int32_t pid) {
  if (pid == 0 || frontPid(platform) != pid) {
    throw TargetError("Not typing: " + frontLabel(platform) +
                      " is in front instead of the target app. Bring it forward (focus_window) and retry.");
  }
  if (Element focused = focusedControl(platform)) {
    if (sameControl(focused, box) || isInside(platform, focused, box)) return;
    throw TargetError("Not typing: the keyboard focus is on " + describe(state, platform, focused) +
                      ", not the target box. Click the box (click_element) and retry.");
  }
  if (axBool(platform, box, "AXFocused") != true) {
    throw TargetError(
        "Not typing: could not confirm the keyboard focus is on the target box. Click the box (click_element) and "
        "retry.");
  }
}

void clearField(DeskState& state, Platform& platform, const Element& box, int32_t pid) {
  if (platform.accessibility.settable(box, "AXValue")) {
    platform.accessibility.write(box, "AXValue", std::string());
    sleepMs(platform, kClearSettleMs);
  }
  std::optional<std::string> left = readValue(platform, box);
  if (left && left->empty()) return;
  ensureTypingTarget(state, platform, box, pid);
  press(state, platform, {"cmd", "a"});
  ensureTypingTarget(state, platform, box, pid);
  press(state, platform, {"delete"});
}

TypeIntoResult typeInto(DeskState& state, Platform& platform, const Element& box, const std::string& text,
                        bool clear, bool submit) {
  int32_t pid = pidOf(platform, box);
  if (pid == 0) throw TargetError(kGone);
  bringToFront(platform, box);
  requestFocus(platform, box);
  clickIntoBox(platform, box);
  ensureTypingTarget(state, platform, box, pid);
  std::string before;
  if (clear) {
    clearField(state, platform, box, pid);
  } else {
    caretToEnd(state, platform, box, pid);
    before = readValue(platform, box).value_or("");
  }
  typeText(state, platform, text, pid, box);
  TypeIntoResult result;
  // Read back before any submit: an application that empties the box on enter still shows what
  // arrived.
  result.valueAfterTyping = readBack(platform, box, before, text);
  result.verified = holds(result.valueAfterTyping, text);
  if (submit) {
    ensureTypingTarget(state, platform, box, pid);
    press(state, platform, {"enter"});
  }
  result.submitted = submit;
  result.target = describe(state, platform, box);
  return result;
}

std::string setValue(DeskState& state, Platform& platform, const Element& box, const std::string& value) {
  bringToFront(platform, box);
  std::optional<std::string> before = readValue(platform, box);
  if (platform.accessibility.write(box, "AXValue", value)) {
    std::optional<std::string> now = readValue(platform, box);
    // Some applications accept a write and keep their old text. A text box whose text did not move
    // towards the value has not taken it; one that changed it in its own way (trimmed, formatted)
    // has. Sliders and spin boxes bring a value back into their range or steps: typing into them
    // would send keys to a control that takes no text.
    std::string role = axString(platform, box, "AXRole").value_or("");
    bool ignored = state.typeable.count(role) && now && before && *now == *before && *now != value;
    if (!ignored) return now.value_or("");
  }
  requestFocus(platform, box);
  int32_t pid = pidOf(platform, box);
  ensureTypingTarget(state, platform, box, pid);
  clearField(state, platform, box, pid);
  typeText(state, platform, value, pid, box);
  return readBack(platform, box, "", value).value_or("");
}

}  // namespace zandrel
