#include "desk/input/input_tools.h"

#include "desk/base/done.h"
#include "desk/base/args.h"
#include "desk/windows/focus.h"
#include "desk/input/keyboard.h"
#include "desk/input/mouse.h"
#include "desk/input/typing.h"
#include "desk/base/mapping.h"

namespace zandrel {

Json cursorPositionTool(DeskState& state, Platform& platform, const Json&) {
  ImagePoint at = toImage(state, platform, cursor(platform));
  return {{"x", at.x}, {"y", at.y}};
}

Json moveTool(DeskState& state, Platform& platform, const Json& args) {
  double x = numIn(args, "x");
  double y = numIn(args, "y");
  mouse(platform, mouse_type::kMoved, toScreen(state, platform, x, y));
  return done();
}

// A bad "clicks" fails here, before anything happens on screen.
Json clickTool(DeskState& state, Platform& platform, const Json& args) {
  std::string button = str(args, "button", "left");
  int64_t clicks = whole(args, "clicks", 1, {0, 10});
  return click(state, platform, args, button, clicks);
}

Json doubleClickTool(DeskState& state, Platform& platform, const Json& args) {
  return click(state, platform, args, "left", 2);
}

Json rightClickTool(DeskState& state, Platform& platform, const Json& args) {
  return click(state, platform, args, "right", 1);
}

Json dragTool(DeskState& state, Platform& platform, const Json& args) { return drag(state, platform, args); }

Json scrollTool(DeskState& state, Platform& platform, const Json& args) { return scroll(state, platform, args); }

// The guard runs first, so that its refusal wins over a missing "text".
Json typeTextTool(DeskState& state, Platform& platform, const Json& args) {
  guardFocus(platform, args);
  std::string text = str(args, "text");
  typeText(state, platform, text, frontPid(platform), nullptr);
  return done();
}

// The name is pressed as one key: "cmd+c" here is not a key name.
Json pressKeyTool(DeskState& state, Platform& platform, const Json& args) {
  guardFocus(platform, args);
  press(state, platform, {str(args, "key")});
  return done();
}

Json hotkeyTool(DeskState& state, Platform& platform, const Json& args) {
  guardFocus(platform, args);
  press(state, platform, keysOf(args));
  return done();
}

Json releaseTool(DeskState& state, Platform& platform, const Json&) {
  release(state, platform);
  return done();
}

}  // namespace zandrel
