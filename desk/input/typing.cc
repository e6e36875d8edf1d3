/*
 * Types text into the application in front while watching that neither that application nor the
 * focused control changes. The loop in typeText re-reads the front process and, less often, the
 * focused control, then sends one character as a text event pair or as the enter key. A change
 * throws an error that carries the count of characters already sent. guardFocus is a separate
 * check that refuses while a given process is in front.
 */
#include "desk/input/typing.h"

#include <optional>

#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/windows/element_names.h"
#include "desk/windows/focus.h"
#include "desk/input/keyboard.h"
#include "desk/windows/window_list.h"

namespace zandrel {

namespace {

// In characters: checks fall before indexes 0, 12, 24 and so on, so up to 11 more characters can
// go out after the focus moves within the same application.
constexpr size_t kFocusCheckPeriod = 12;

// The search resumes behind each replacement, so inserted text is not scanned again. The searched
// string must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string stoppedAfter(size_t sent, size_t total) {
  return "Stopped typing after " + std::to_string(sent) + " of " + std::to_string(total) + " characters: ";
}

// One character as a key-down and key-up pair that carry its text.
void typeCharacter(Platform& platform, const std::string& character) {
  for (bool down : {true, false}) {
    if (!platform.events.post(TextEvent{character, down})) throw TargetError("Could not create a key event");
    sleepMs(platform, 4);
  }
}

}  // namespace

std::string frontLabel(Platform& platform) {
  int32_t pid = frontPid(platform);
  std::optional<RunningApp> app = pid != 0 ? platform.workspace.application(pid) : std::nullopt;
  if (!app) return "(unknown window)";
  std::string title;
  // A front application without a readable window still gets a label, such as "Mail: " with an
  // empty title, so the label can be built into another error message.
  try {
    title = frontWindow(platform).title;
  } catch (const TargetError&) {
  }
  return app->name.value_or("app") + ": " + title;
}

void typeText(DeskState& state, Platform& platform, const std::string& text, int32_t expectedPid,
              const Element& expectedControl) {
  if (expectedPid == 0) {
    throw TargetError(
        "Not typing: no app has the keyboard focus right now. Bring the target to the front (focus_window) and "
        "retry.");
  }
  // Read once before the loop, so that later checks compare with the control that had the focus at
  // the start. It may still be empty.
  Element control = expectedControl ? expectedControl : focusedControl(platform);
  size_t total = characterCount(text);
  // "\r\n" is a single grapheme cluster and would not equal "\n" below, so it is reduced first. A
  // lone "\r" stays and is typed as text.
  std::vector<std::string> all = characters(replaceAll(text, "\r\n", "\n"));
  for (size_t sent = 0; sent < all.size(); ++sent) {
    if (frontPid(platform) != expectedPid) {
      throw TargetError(stoppedAfter(sent, total) + "the front window changed to " + frontLabel(platform) +
                        ". Bring the target back to the front and check what was typed.");
    }
    if (control && sent % kFocusCheckPeriod == 0) {
      Element focused = focusedControl(platform);
      // An unreadable focus does not stop typing, and neither does focus on an element inside the
      // watched control.
      if (focused && !sameControl(focused, control) && !isInside(platform, focused, control)) {
        throw TargetError(stoppedAfter(sent, total) + "the keyboard focus moved to a different control (" +
                          describe(state, platform, focused) + "). Check what was typed.");
      }
    }
    if (all[sent] == "\n") {
      press(state, platform, {"enter"});
    } else {
      typeCharacter(platform, all[sent]);
    }
  }
}

void guardFocus(Platform& platform, std::optional<int32_t> guardPid) {
  // Pid 0 names no process; it must not read as "the host is in front" when nothing is.
  if (!guardPid || *guardPid == 0) return;
  if (frontPid(platform) == *guardPid) {
    throw TargetError(
        "Not typing: Zandrel Desktop's own window is in front. Use type_into (it focuses the right app) or "
        "focus_window first.");
  }
}

}  // namespace zandrel
