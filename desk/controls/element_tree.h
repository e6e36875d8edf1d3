#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desk/base/state.h"
#include "desk/windows/window_list.h"
#include "platform/platform.h"

namespace zandrel {

// The numbered controls of one window. Reading a tree empties the registry (DeskState::elements)
// and numbers from 1 again, so an id stays valid until the next tree read; searches only add.

// A listed window together with the accessibility element that stands for it.
struct WindowRoot {
  WindowInfo window;
  Element root;
};

// The window's accessibility element. Throws TargetError "Could not read <owner>'s controls. …"
// when the application offers none (typically: no permission, or its accessibility is off).
WindowRoot windowRoot(DeskState& state, Platform& platform, const WindowInfo& window);

// Walks the window breadth-first (depth 1 to 14, at most 4000 elements visited, at most limit
// lines), registers every control worth naming that has an on-screen frame, and returns its lines
// "[<id>] <description>[ disabled]". Controls without a name are listed only for the roles in
// DeskState::interesting; unlisted elements are still walked through.
std::vector<std::string> accessibilityTree(DeskState& state, Platform& platform, const Element& root, int64_t limit);

// Registers the element under the next id and returns the id.
int64_t registerElement(DeskState& state, const Element& element);

// The element registered under id. Throws TargetError
// "Element <id> is not in the latest accessibility tree — read the tree again".
Element element(const DeskState& state, int64_t id);

}  // namespace zandrel
