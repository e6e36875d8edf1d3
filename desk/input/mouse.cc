#include "desk/input/mouse.h"

#include <algorithm>
#include <cmath>

#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/base/args.h"
#include "desk/base/text.h"
#include "desk/windows/window_list.h"

namespace zandrel {

namespace {

constexpr const char* kNoMouseEvent = "Could not create a mouse event";

// The centre of the front window, where a scroll without a position goes; nothing when no window
// is open.
std::optional<Point> frontWindowCentre(Platform& platform) {
  try {
    Rect bounds = frontWindow(platform).bounds;
    return Point{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  } catch (const TargetError&) {
    return std::nullopt;
  }
}

// Large amounts are pixel distances, 100 to a line; at most 200 lines either way. An amount that is
// not a number scrolls nothing rather than an undefined distance.
int32_t wheelLines(double amount) {
  if (std::isnan(amount)) return 0;
  if (std::fabs(amount) > 40) amount /= 100;
  amount = std::clamp(amount, -200.0, 200.0);
  return static_cast<int32_t>(roundHalfAway(amount));
}

// Posts the left release at the end of a failed drag, if the event can be made at all.
void letGoAfterFailedDrag(DeskState& state, Platform& platform, Point end) {
  platform.events.post(MouseEvent{MouseAction::Up, end, Button::Left, 0});
  state.heldButtons.erase("left");
}

}  // namespace

Button buttonNamed(const std::string& name) {
  if (name == "right") return Button::Right;
  if (name == "middle") return Button::Middle;
  return Button::Left;
}

Point cursor(Platform& platform) { return platform.events.pointer().value_or(Point{0, 0}); }

void mouse(Platform& platform, MouseAction action, Point at, Button button, int64_t clicks) {
  MouseEvent event{action, at, button, clicks >= 2 ? clicks : 0};
  if (!platform.events.post(event)) throw TargetError(kNoMouseEvent);
}

void click(DeskState& state, Platform& platform, std::optional<Point> at, const std::string& button,
           int64_t clicks) {
  Point target = cursor(platform);
  if (at) {
    target = *at;
    mouse(platform, MouseAction::Move, target);
    sleepMs(platform, 30);
  }
  Button pressed = buttonNamed(button);
  int64_t count = std::max<int64_t>(clicks, 1);
  for (int64_t k = 1; k <= count; ++k) {
    state.heldButtons.insert(button);
    mouse(platform, MouseAction::Down, target, pressed, k);
    sleepMs(platform, 28);
    mouse(platform, MouseAction::Up, target, pressed, k);
    state.heldButtons.erase(button);
    sleepMs(platform, 80);
  }
}

void drag(DeskState& state, Platform& platform, Point start, Point end) {
  mouse(platform, MouseAction::Move, start);
  sleepMs(platform, 40);
  state.heldButtons.insert("left");
  mouse(platform, MouseAction::Down, start);
  constexpr int kSteps = 20;
  for (int i = 1; i <= kSteps; ++i) {
    Point step{start.x + (end.x - start.x) * i / kSteps, start.y + (end.y - start.y) * i / kSteps};
    if (!platform.events.post(MouseEvent{MouseAction::Drag, step, Button::Left, 0})) {
      letGoAfterFailedDrag(state, platform, end);
      throw TargetError(kNoMouseEvent);
    }
    sleepMs(platform, 15);
  }
  sleepMs(platform, 50);
  if (!platform.events.post(MouseEvent{MouseAction::Up, end, Button::Left, 0})) {
    letGoAfterFailedDrag(state, platform, end);
    throw TargetError(kNoMouseEvent);
  }
  state.heldButtons.erase("left");
  sleepMs(platform, 100);
}

void pointForScroll(Platform& platform, std::optional<Point> at) {
  if (!at) at = frontWindowCentre(platform);
  if (at) mouse(platform, MouseAction::Move, *at);
  sleepMs(platform, 30);
}

void scroll(Platform& platform, double dy, double dx) {
  if (!platform.events.post(ScrollEvent{-wheelLines(dy), -wheelLines(dx)})) {
    throw TargetError("Could not create a scroll event");
  }
}

}  // namespace zandrel
