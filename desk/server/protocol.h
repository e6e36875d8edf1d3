#pragma once

#include <cstdint>
#include <string_view>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/journal/journal.h"
#include "platform/platform.h"

namespace zandrel {

// Where protocol lines go: standard output in the program, a string in tests.
class LineSink {
public:
  virtual ~LineSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// Requests nested deeper than this are not requests: echoing such an "id" would need as deep a
// recursion to write it back.
inline constexpr int kMaxRequestDepth = 512;

// Writes the value as one compact JSON line, line feed included, in a single write: the host wakes
// once per reply and never sees half a line.
// Text that is not valid UTF-8 is written with U+FFFD in place of the bad bytes, so a reply is
// never lost to a window title with broken bytes.
void jsonLine(LineSink& out, const Json& value);

// Handles one request line (without its line ending): writes zero or one reply line.
// Returns true when the process must end now, after the reply (exitAfterReply).
// A journal, when given, hears of the request before the tool runs and after the reply is written.
bool handle(DeskState& state, Platform& platform, LineSink& out, std::string_view line, Journal* journal = nullptr);

// Name of the error's type without namespaces, as it appears in "<type>: <description>" replies.
std::string errorTypeName(const std::exception& error);

}  // namespace zandrel
