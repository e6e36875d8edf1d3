#pragma once

#include <string>

#include "desk/base/json.h"

namespace zandrel {

// What the journal keeps of a request and its reply. Typed text is the user's, so by default only
// its length is kept; pictures are kept as files, never inside the record.

// Whether the tool changes what is on the desktop (mouse, keys, typing, controls, launching,
// focusing), so that the journal keeps a picture from before and after it.
bool actsOnDesktop(const std::string& op);

// The arguments as recorded: with keepText false, the text that typing tools type ("text" of
// type_text and type_into, "value" of set_value) becomes its length in characters ("textLength",
// "valueLength").
Json recordedArgs(const std::string& op, const Json& args, bool keepText);

// The result as recorded: a delivered image becomes its size ("imageBytes"), and with keepText
// false a text read back from a box becomes its length ("valueAfterTypingLength").
Json recordedResult(const Json& result, bool keepText);

}  // namespace zandrel
