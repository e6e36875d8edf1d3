#include "desk/controls/element_actions.h"

#include <optional>

#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/input/mouse.h"
#include "desk/windows/ax_access.h"
#include "desk/windows/focus.h"

namespace zandrel {

namespace {

constexpr int kFrontChecks = 10;
constexpr int64_t kFrontCheckPauseMs = 60;
constexpr int64_t kMoveToPressMs = 30;
constexpr int64_t kPressToReleaseMs = 20;

}  // namespace

Element windowOf(Platform& platform, const Element& element) {
  AxValue window = platform.accessibility.read(element, "AXWindow");
  if (auto* found = std::get_if<Element>(&window)) return *found;
  return nullptr;
}

int32_t pidOf(Platform& platform, const Element& element) {
  int32_t pid = platform.accessibility.pidOf(element);
  // Some platforms still name the owner of a control whose application has gone; a process that is
  // no longer running owns nothing.
  if (pid != 0 && !platform.workspace.application(pid)) return 0;
  return pid;
}

void bringToFront(Platform& platform, const Element& element) {
  int32_t pid = pidOf(platform, element);
  if (pid != 0 && platform.workspace.application(pid)) platform.workspace.activate(pid);
  if (Element window = windowOf(platform, element)) {
    // Either may be refused; the focus checks below are what tell.
    platform.accessibility.perform(window, "AXRaise");
    platform.accessibility.write(window, "AXMain", true);
  }
  // A gone control reads pid 0, which is never the front application, so it fails here.
  for (int check = 0; check < kFrontChecks; ++check) {
    sleepMs(platform, kFrontCheckPauseMs);
    if (pid != 0 && frontPid(platform) == pid) return;
  }
  if (pid != 0 && frontPid(platform) == pid) return;
  throw TargetError("Could not bring that app to the front, so typing could go to the wrong window. Click on it first.");
}

void clickElement(Platform& platform, const Element& element, bool useMouse) {
  bringToFront(platform, element);
  if (!useMouse && platform.accessibility.perform(element, "AXPress")) return;
  std::optional<Rect> frame = axFrame(platform, element);
  if (!frame) throw TargetError("That element has no position on screen");
  clickAt(platform, {frame->x + frame->width / 2, frame->y + frame->height / 2});
}

void clickAt(Platform& platform, Point at) {
  mouse(platform, MouseAction::Move, at);
  sleepMs(platform, kMoveToPressMs);
  mouse(platform, MouseAction::Down, at);
  sleepMs(platform, kPressToReleaseMs);
  mouse(platform, MouseAction::Up, at);
}

}  // namespace zandrel
