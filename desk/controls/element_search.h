#pragma once

#include <string>
#include <vector>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// Finding controls by their text, nearest to the window first, without ranking.

// What a query is compared with: the display name, "AXIdentifier", "AXValue" and the short role
// name joined by single spaces (empty parts keep their separators), lower-cased.
std::string matchText(Platform& platform, const Element& element, const std::string& role);

// Up to 25 on-screen elements under root (the window itself included, at most 1500 visited, depth
// below 20 walked) whose match text contains the lower-cased query. With typeableOnly only text
// boxes are candidates, and an empty query matches every one; otherwise an empty query matches
// nothing.
std::vector<Element> search(DeskState& state, Platform& platform, const Element& root, const std::string& query,
                            bool typeableOnly);

// Registers the matches of search after the ids already handed out, and returns their lines
// "[<id>] <description>".
std::vector<std::string> findElement(DeskState& state, Platform& platform, const Element& root,
                                     const std::string& query, bool typeableOnly);

// Registers the elements after the ids already handed out and returns their lines.
std::vector<std::string> registerMatches(DeskState& state, Platform& platform, const std::vector<Element>& matches);

}  // namespace zandrel
