#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Ids are renumbered on every tree read, and a row of a list may show another item by the time a
// bot acts on it, so an id alone can silently name a control the bot never saw. With "expect" the
// bot says what it was shown for the id, and the tool refuses when the control no longer is that.

// The label the bot expects, from "expect": a line it was shown (`[3] Button "Send" at (10,20)`,
// with or without the id, the position and " disabled"), a bare `Button "Send"` or `Button Send`,
// or an object {"role", "name"} (the role as listed, "Button", or as the platform names it,
// "AXButton"). Absent when the argument is.
std::optional<std::string> expectedLabel(const Json& args);

// Throws TargetError "Element <id> is now <label>, not <expected>: the controls changed since they
// were read. …", or "Element <id> is gone: …" when the control can no longer be read, unless the
// element's label equals the expected one (compared without regard to case).
void checkExpected(Platform& platform, int64_t id, const Element& element, const std::string& expected);

}  // namespace zandrel
