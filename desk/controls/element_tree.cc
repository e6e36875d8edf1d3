#include "desk/controls/element_tree.h"

#include <deque>
#include <optional>
#include <utility>

#include "desk/base/sleep.h"
#include "desk/base/target_error.h"
#include "desk/windows/ax_access.h"
#include "desk/windows/element_names.h"
#include "desk/windows/window_focus.h"

namespace zandrel {

namespace {

constexpr int kMaxTreeDepth = 14;
constexpr int kMaxTreeVisits = 4000;
// A browser's page that is busy (taking typed keys, retitling its window) can answer that it has no
// children for a moment. It is asked again this many times, this far apart: longer than a backend
// keeps answers of one walk, so each ask reaches the application.
constexpr int kEmptyDocumentRetries = 5;
constexpr int64_t kEmptyDocumentPauseMs = 200;

bool isWebDocument(const std::optional<std::string>& role) {
  return role == "AXWebArea" || role == "AXDocumentWeb";
}

bool onScreen(const std::optional<Rect>& frame) { return frame && frame->width > 0 && frame->height > 0; }

// The children of an element; a web page that answers none is asked again for up to a second.
std::vector<Element> childrenOf(Platform& platform, const Element& element, const std::optional<std::string>& role) {
  std::vector<Element> children = axChildren(platform, element);
  for (int retry = 0; retry < kEmptyDocumentRetries && children.empty() && isWebDocument(role); ++retry) {
    sleepMs(platform, kEmptyDocumentPauseMs);
    children = axChildren(platform, element);
  }
  return children;
}

// The tree line of an element worth listing, registering it; absent when it is not listed.
std::optional<std::string> treeLine(DeskState& state, Platform& platform, const Element& candidate,
                                    const std::optional<std::string>& role) {
  std::string name = nameOf(platform, candidate, role.value_or(""));
  if (!state.interesting.count(role.value_or("")) && name.empty()) return std::nullopt;
  // Geometry is read only now, for the elements that may be listed: each read is a round trip into
  // the application.
  std::optional<Rect> frame = axFrame(platform, candidate);
  if (!onScreen(frame)) return std::nullopt;
  int64_t id = registerElement(state, candidate);
  std::string line = "[" + std::to_string(id) + "] " + describe(state, platform, role, name, frame);
  if (axBool(platform, candidate, "AXEnabled") == false) line += " disabled";
  return line;
}

}  // namespace

WindowRoot windowRoot(DeskState& state, Platform& platform, const WindowInfo& window) {
  Element root = axWindowFor(state, platform, window);
  if (!root) {
    throw TargetError("Could not read " + window.owner + "'s controls. " + platform.words.controlsUnreadable);
  }
  return {window, root};
}

std::vector<std::string> accessibilityTree(DeskState& state, Platform& platform, const Element& root, int64_t limit) {
  state.elements.clear();
  state.nextElementId = 1;
  MappingHold mapping(state, platform);
  std::vector<std::string> lines;
  std::deque<std::pair<Element, int>> queue{{root, 0}};
  int visited = 0;
  while (!queue.empty() && static_cast<int64_t>(lines.size()) < limit && visited < kMaxTreeVisits) {
    auto [current, depth] = std::move(queue.front());
    queue.pop_front();
    ++visited;
    std::optional<std::string> role;
    if (depth >= 1) {
      role = axString(platform, current, "AXRole");
      if (std::optional<std::string> line = treeLine(state, platform, current, role)) lines.push_back(std::move(*line));
    }
    if (depth < kMaxTreeDepth) {
      for (Element& child : childrenOf(platform, current, role)) queue.emplace_back(std::move(child), depth + 1);
    }
  }
  return lines;
}

int64_t registerElement(DeskState& state, const Element& element) {
  int64_t id = state.nextElementId++;
  state.elements[id] = element;
  return id;
}

Element element(const DeskState& state, int64_t id) {
  auto found = state.elements.find(id);
  // Only the registry is consulted; the application is not asked whether the control still exists.
  if (found == state.elements.end()) {
    throw TargetError("Element " + std::to_string(id) + " is not in the latest accessibility tree \u2014 read the tree again");
  }
  return found->second;
}

}  // namespace zandrel
