#pragma once

#include <optional>
#include <string>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// How a control is shown to the bot, the same way in every listing and message: a short role name,
// a display name, and its centre in the coordinates of the latest image. None of these fail: an
// unreadable attribute gives the fallback ("Element", an empty name, the centre (0,0)).

// Drops a leading "AX" and maps the roles whose platform names read badly to the names bots know
// ("AXTextField" → "Edit"); other roles keep their name without the prefix. Exact and
// case-sensitive.
std::string roleName(const std::string& role);

// The first non-empty of "AXTitle", "AXDescription", "AXPlaceholderValue", "AXHelp"; for static
// text and headings, which carry their words as their value, "AXValue"; else "".
std::string nameOf(Platform& platform, const Element& element);
// The same, for a caller that has already read the element's "AXRole" ("" when missing).
std::string nameOf(Platform& platform, const Element& element, const std::string& role);

// One line: <role>[ "<name>"] at (<cx>,<cy>). Line breaks in the name become spaces and names longer
// than 80 characters are cut to 80 and "…".
std::string describe(DeskState& state, Platform& platform, const Element& element);
// The same line from attributes the caller has already read: role absent when unreadable, frame
// absent unless both position and size were readable.
std::string describe(DeskState& state, Platform& platform, const std::optional<std::string>& role,
                     const std::string& name, const std::optional<Rect>& frame);

// The description without its position, <role>[ "<name>"]: what stays the same while a control
// keeps its identity, however its window moves.
std::string controlLabel(const std::optional<std::string>& role, const std::string& name);

}  // namespace zandrel
