#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Typing that watches where it goes. Before every character it checks that the same application
// is still in front, and every twelfth character that the keyboard focus is still on the same
// control; when either changed it stops at once and says how many characters went out.

// Names the front application and its front window for messages: "Mail: Inbox", or
// "(unknown window)" when no application is in front.
std::string frontLabel(Platform& platform);

// Types the text one character (grapheme cluster) per key event pair; "\r\n" and "\n" press the
// enter key. expectedControl may be absent: then the control focused at the start is watched, and
// when there is none only the front application is. Throws TargetError when no application is in
// front at the start ("Not typing: …") or when the focus moves ("Stopped typing after <n> of
// <total> characters: …"); what was typed before a stop stays typed.
void typeText(DeskState& state, Platform& platform, const std::string& text, int32_t expectedPid,
              const Element& expectedControl);

// Refuses (TargetError) while the application with the host's pid is in front, so that nothing is
// typed into the host's own conversation. No pid (or 0) disables the guard.
void guardFocus(Platform& platform, std::optional<int32_t> guardPid);

}  // namespace zandrel
