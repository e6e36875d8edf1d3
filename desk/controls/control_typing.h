#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Typing into one text box with the keyboard focus confirmed before, during and after, and the
// result read back so the bot knows whether the text arrived.

// The box's "AXValue" as text; absent when it cannot be read (a password box, a gone control).
std::optional<std::string> readValue(Platform& platform, const Element& box);

// Refuses (TargetError "Not typing: …") unless the box's application is in front and the keyboard
// focus is on the box or inside it. When the system cannot say which control has the focus, the
// box's own "AXFocused" must read true.
void ensureTypingTarget(DeskState& state, Platform& platform, const Element& box, int32_t pid);

// Empties the box: by writing an empty value when it allows it, else, when the box still holds
// text or cannot be read, with select-all and forward delete, confirming the focus before each.
void clearField(DeskState& state, Platform& platform, const Element& box, int32_t pid);

struct TypeIntoResult {
  std::string target;  // the box described at the end
  std::optional<std::string> valueAfterTyping;
  bool verified = false;
  bool submitted = false;
};

// Brings the box forward, focuses and clicks it near its start, confirms the focus, clears it or
// (clear false) moves the caret after its text, types the text with the typing guards, reads it
// back (verified: the value contains the text exactly as given) and, with submit, confirms the
// focus again and presses enter.
// Throws TargetError for every refusal; what was typed before a stop stays typed.
TypeIntoResult typeInto(DeskState& state, Platform& platform, const Element& box, const std::string& text,
                        bool clear, bool submit);

// Writes the value through accessibility when the box takes it, else clears the box and types the
// value with the typing guards; a text box that answers a write but keeps its old text is typed
// into as well. Returns the value read back ("" when unreadable), after typing read as typeInto
// reads it.
std::string setValue(DeskState& state, Platform& platform, const Element& box, const std::string& value);

}  // namespace zandrel
