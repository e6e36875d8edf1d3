/*
 * Brings a listed window to the front and reports whether that worked. focusWindow resolves the
 * arguments to a window, forceForeground activates its application and raises the element chosen
 * by axWindowFor, and polling frontPid decides the outcome. The requests themselves are not
 * checked, so only the poll counts as success.
 */
#include "desk/windows/window_focus.h"

#include <cmath>

#include "desk/base/sleep.h"
#include "desk/windows/focus.h"
#include "desk/windows/ax_access.h"
#include "desk/windows/window_match.h"

namespace zandrel {

namespace {

// A window element whose corner lies this close to the listed frame's corner is the same window.
constexpr double kPositionSlack = 4;
constexpr int kFocusChecks = 10;
constexpr int64_t kFocusCheckPauseMs = 60;


}  // namespace

Element axWindowFor(DeskState& state, Platform& platform, const WindowInfo& window) {
  std::vector<Element> elements = axWindows(state, platform, window.pid);
  if (elements.empty()) return nullptr;
  // An element with an unreadable title reads as "", so an untitled window would match it by
  // accident; such windows go straight to the position test.
  if (!window.title.empty()) {
    for (const Element& element : elements) {
      if (axString(platform, element, "AXTitle").value_or("") == window.title) return element;
    }
  }
  for (const Element& element : elements) {
    std::optional<Rect> frame = axFrame(platform, element);
    // Strictly less on both axes: 3.9 points off matches, 4 does not. The size is not compared,
    // but it must be readable for a frame to exist.
    if (frame && std::fabs(frame->x - window.bounds.x) < kPositionSlack &&
        std::fabs(frame->y - window.bounds.y) < kPositionSlack) {
      return element;
    }
  }
  return elements.front();
}

bool forceForeground(DeskState& state, Platform& platform, const WindowInfo& window) {
  // Does not depend on the accessibility element, so it still works when axWindowFor finds none.
  if (platform.workspace.application(window.pid)) platform.workspace.activate(window.pid);
  if (Element element = axWindowFor(state, platform, window)) {
    // Each of these may be refused; the focus poll below is what tells.
    platform.accessibility.perform(element, "AXRaise");
    platform.accessibility.write(element, "AXMain", true);
    platform.accessibility.write(element, "AXFocused", true);
  }
  for (int check = 0; check < kFocusChecks; ++check) {
    // Pauses before looking, so even a window already in front costs one pause.
    sleepMs(platform, kFocusCheckPauseMs);
    // Compares the process only: true says the application has the focus, not which of its
    // windows.
    if (frontPid(platform) == window.pid) return true;
  }
  return frontPid(platform) == window.pid;
}

Json focusWindow(DeskState& state, Platform& platform, const Json& args) {
  WindowInfo window = findWindow(platform, args);
  bool ok = forceForeground(state, platform, window);
  Json result = describeWindow(state, platform, window, ok);
  result["focusedNow"] = ok;
  if (!ok) result["note"] = platform.words.activationRefused;
  return result;
}

}  // namespace zandrel
