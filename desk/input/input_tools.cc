#include "desk/input/input_tools.h"

#include <cmath>

#include "desk/base/args.h"
#include "desk/base/done.h"
#include "desk/base/mapping.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/input/keyboard.h"
#include "desk/input/mouse.h"
#include "desk/input/typing.h"
#include "desk/windows/focus.h"

namespace zandrel {

namespace {

// Positions are taken from "x" and "y" only when both are there; one alone is ignored.
std::optional<Point> givenPosition(DeskState& state, Platform& platform, const Json& args) {
  if (!has(args, "x") || !has(args, "y")) return std::nullopt;
  double x = numIn(args, "x");
  double y = numIn(args, "y");
  return toScreen(state, platform, x, y);
}

// The first key of the list whose value is present, read as a number; nothing when none is there.
std::optional<double> firstOf(const Json& args, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (has(args, key)) return num(args, key);
  }
  return std::nullopt;
}

// A "guardPid" that cannot be read disables the guard rather than failing the tool.
std::optional<int32_t> guardPidOf(const Json& args) {
  if (!has(args, "guardPid")) return std::nullopt;
  try {
    return static_cast<int32_t>(whole(args, "guardPid", std::nullopt, {0, 2147483647}));
  } catch (const TargetError&) {
    return std::nullopt;
  }
}

Json clickWith(DeskState& state, Platform& platform, const Json& args, const std::string& button, int64_t clicks) {
  click(state, platform, givenPosition(state, platform, args), button, clicks);
  return done();
}

}  // namespace

Json cursorPositionTool(DeskState& state, Platform& platform, const Json&) {
  ImagePoint at = toImage(state, platform, cursor(platform));
  return {{"x", at.x}, {"y", at.y}};
}

Json moveTool(DeskState& state, Platform& platform, const Json& args) {
  double x = numIn(args, "x");
  double y = numIn(args, "y");
  mouse(platform, MouseAction::Move, toScreen(state, platform, x, y));
  return done();
}

// A bad "clicks" fails here, before anything happens on screen.
Json clickTool(DeskState& state, Platform& platform, const Json& args) {
  std::string button = str(args, "button", "left");
  int64_t clicks = whole(args, "clicks", 1, {0, 10});
  return clickWith(state, platform, args, button, clicks);
}

Json doubleClickTool(DeskState& state, Platform& platform, const Json& args) {
  return clickWith(state, platform, args, "left", 2);
}

Json rightClickTool(DeskState& state, Platform& platform, const Json& args) {
  return clickWith(state, platform, args, "right", 1);
}

// Every argument is read and converted before the first event, so a bad end moves nothing.
Json dragTool(DeskState& state, Platform& platform, const Json& args) {
  Point start = toScreen(state, platform, numIn(args, "x"), numIn(args, "y"));
  double toX = has(args, "toX") ? numIn(args, "toX") : numIn(args, "x2");
  double toY = has(args, "toY") ? numIn(args, "toY") : numIn(args, "y2");
  drag(state, platform, start, toScreen(state, platform, toX, toY));
  return done();
}

// The amounts are read only once the pointer is in place, so a bad amount fails after the move.
// "direction" and the notch count count only when no amount is given.
Json scrollTool(DeskState& state, Platform& platform, const Json& args) {
  pointForScroll(platform, givenPosition(state, platform, args));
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
  scroll(platform, dy, dx);
  return done();
}

// The guard runs first, so that its refusal wins over a missing "text".
Json typeTextTool(DeskState& state, Platform& platform, const Json& args) {
  guardFocus(platform, guardPidOf(args));
  std::string text = str(args, "text");
  typeText(state, platform, text, frontPid(platform), nullptr);
  return done();
}

// The name is pressed as one key: "cmd+c" here is not a key name.
Json pressKeyTool(DeskState& state, Platform& platform, const Json& args) {
  guardFocus(platform, guardPidOf(args));
  press(state, platform, {str(args, "key")});
  return done();
}

Json hotkeyTool(DeskState& state, Platform& platform, const Json& args) {
  guardFocus(platform, guardPidOf(args));
  press(state, platform, keysOf(args));
  return done();
}

Json releaseTool(DeskState& state, Platform& platform, const Json&) {
  release(state, platform);
  return done();
}

}  // namespace zandrel
