#include "desk/input/mouse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "desk/base/done.h"
#include "desk/base/sleep.h"
#include "desk/base/args.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/base/mapping.h"
#include "desk/windows/window_list.h"

namespace zandrel {

namespace {

constexpr const char* kNoMouseEvent = "Could not create a mouse event";

// Positions are taken from "x" and "y" only when both are there; one alone is ignored.
std::optional<Point> givenPosition(DeskState& state, Platform& platform, const Json& args) {
  if (!has(args, "x") || !has(args, "y")) return std::nullopt;
  double x = numIn(args, "x");
  double y = numIn(args, "y");
  return toScreen(state, platform, x, y);
}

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

// The first key of the list whose value is present, read as a number; nothing when none is there.
std::optional<double> firstOf(const Json& args, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (has(args, key)) return num(args, key);
  }
  return std::nullopt;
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
  platform.events.post(MouseEvent{mouse_type::kLeftUp, end, 0, 0});
  state.heldButtons.erase("left");
}

}  // namespace

ButtonTypes buttonTypes(const std::string& name) {
  if (name == "right") return {1, mouse_type::kRightDown, mouse_type::kRightUp, mouse_type::kRightDragged};
  if (name == "middle") return {2, mouse_type::kOtherDown, mouse_type::kOtherUp, mouse_type::kOtherDragged};
  return {0, mouse_type::kLeftDown, mouse_type::kLeftUp, mouse_type::kLeftDragged};
}

Point cursor(Platform& platform) { return platform.events.pointer().value_or(Point{0, 0}); }

void mouse(Platform& platform, int type, Point at, int button, int64_t clicks) {
  MouseEvent event{type, at, button, clicks >= 2 ? clicks : 0};
  if (!platform.events.post(event)) throw TargetError(kNoMouseEvent);
}

Json click(DeskState& state, Platform& platform, const Json& args, const std::string& button, int64_t clicks) {
  Point target = cursor(platform);
  if (auto position = givenPosition(state, platform, args)) {
    target = *position;
    mouse(platform, mouse_type::kMoved, target);
    sleepMs(platform, 30);
  }
  ButtonTypes types = buttonTypes(button);
  int64_t count = std::max<int64_t>(clicks, 1);
  for (int64_t k = 1; k <= count; ++k) {
    state.heldButtons.insert(button);
    mouse(platform, types.press, target, types.button, k);
    sleepMs(platform, 28);
    mouse(platform, types.release, target, types.button, k);
    state.heldButtons.erase(button);
    sleepMs(platform, 80);
  }
  return done();
}

Json drag(DeskState& state, Platform& platform, const Json& args) {
  Point start = toScreen(state, platform, numIn(args, "x"), numIn(args, "y"));
  double toX = has(args, "toX") ? numIn(args, "toX") : numIn(args, "x2");
  double toY = has(args, "toY") ? numIn(args, "toY") : numIn(args, "y2");
  Point end = toScreen(state, platform, toX, toY);

  mouse(platform, mouse_type::kMoved, start);
  sleepMs(platform, 40);
  state.heldButtons.insert("left");
  mouse(platform, mouse_type::kLeftDown, start);
  constexpr int kSteps = 20;
  for (int i = 1; i <= kSteps; ++i) {
    Point step{start.x + (end.x - start.x) * i / kSteps, start.y + (end.y - start.y) * i / kSteps};
    if (!platform.events.post(MouseEvent{mouse_type::kLeftDragged, step, 0, 0})) {
      letGoAfterFailedDrag(state, platform, end);
      throw TargetError(kNoMouseEvent);
    }
    sleepMs(platform, 15);
  }
  sleepMs(platform, 50);
  if (!platform.events.post(MouseEvent{mouse_type::kLeftUp, end, 0, 0})) {
    letGoAfterFailedDrag(state, platform, end);
    throw TargetError(kNoMouseEvent);
  }
  state.heldButtons.erase("left");
  sleepMs(platform, 100);
  return done();
}

Json scroll(DeskState& state, Platform& platform, const Json& args) {
  std::optional<Point> at = givenPosition(state, platform, args);
  if (!at) at = frontWindowCentre(platform);
  if (at) mouse(platform, mouse_type::kMoved, *at);
  sleepMs(platform, 30);

  std::optional<double> vertical = firstOf(args, {"dy", "deltaY", "delta_y", "scroll_y", "y_delta"});
  std::optional<double> horizontal = firstOf(args, {"dx", "deltaX", "delta_x", "scroll_x", "x_delta"});
  std::optional<double> notches = firstOf(args, {"amount", "clicks", "scroll_amount", "notches", "steps"});
  double dy = vertical.value_or(0);
  double dx = horizontal.value_or(0);
  if (dy == 0 && dx == 0) {
    double amount = notches ? std::fabs(*notches) : 5;
    std::string direction = lowercased(str(args, "direction", "down"));
    if (direction == "up") {
      dy = -amount;
    } else if (direction == "left") {
      dx = -amount;
    } else if (direction == "right") {
      dx = amount;
    } else {
      dy = amount;
    }
  }
  if (!platform.events.post(ScrollEvent{-wheelLines(dy), -wheelLines(dx)})) {
    throw TargetError("Could not create a scroll event");
  }
  return done();
}

}  // namespace zandrel
