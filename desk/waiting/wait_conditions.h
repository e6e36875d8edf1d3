#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/waiting/wait_for.h"
#include "platform/platform.h"

namespace zandrel {

// The conditions wait_for knows. Each reuses the rule its tools use: windows are matched as
// findWindow matches them, controls as find_element finds them, text as OCR reads it.

// A window is open that the window arguments ("handle", "title", "name", "app") pick; with gone,
// none is. Matched: {"window": <window dictionary>}.
std::unique_ptr<Condition> windowCondition(DeskState& state, Platform& platform, Json windowArgs, bool gone);

// A control whose match text contains the query is in the window the arguments pick (the front
// window without them); with gone, none is (a closed window holds none). Matched:
// {"matches": <lines>}, each control registered under a new id as find_element does.
std::unique_ptr<Condition> elementCondition(DeskState& state, Platform& platform, Json windowArgs,
                                            std::string query, bool typeableOnly, bool gone);

// The window the user works in is exactly the window "handle", or one that "title", "name" or
// "app" matches (a candidate of findWindow's score table); with gone, it is not. Matched:
// {"window": <window dictionary>}.
struct WindowName {
  std::optional<uint32_t> handle;
  std::string query;
};
std::unique_ptr<Condition> focusCondition(DeskState& state, Platform& platform, WindowName name, bool gone);

// A line of text read by OCR from a fresh picture of the area (screen points) contains the text,
// without regard to case; with gone, no line does. Matched: {"text": <line>, "x", "y"}, the line's
// centre in image coordinates.
std::unique_ptr<Condition> textCondition(DeskState& state, Platform& platform, std::string text, Rect area,
                                         bool gone);

// The area (screen points) has shown no change but a blinking caret for quietMs. Pictures are taken
// about 30 times a second. Matched: {"stillMs": <ms unchanged>}; when the time runs out,
// {"lastChange": <rectangle in image coordinates>}.
std::unique_ptr<Condition> settledCondition(DeskState& state, Platform& platform, Rect area, int64_t quietMs);

}  // namespace zandrel
