#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desk/base/json.h"
#include "desk/windows/window_list.h"
#include "platform/platform.h"

namespace zandrel {

// The window a tool's arguments name: "handle" exactly, else the best-scoring window for "title",
// "name" or "app", else the front window. Throws TargetError with the stale-handle or no-match
// message (the latter lists the open windows so the bot can correct itself).
WindowInfo findWindow(Platform& platform, const Json& args);

// The score of one window for a query, before the front bonus; 0 when it is no candidate.
int windowScore(const std::string& query, const WindowInfo& window);

// Splits at every one of the separator characters (ASCII), dropping empty pieces.
std::vector<std::string> splitWords(const std::string& text, std::string_view separators);

}  // namespace zandrel
