#include "desk/controls/element_search.h"

#include <deque>
#include <optional>
#include <utility>

#include "desk/base/text.h"
#include "desk/controls/element_tree.h"
#include "desk/windows/ax_access.h"
#include "desk/windows/element_names.h"

namespace zandrel {

namespace {

constexpr int kMaxSearchDepth = 20;
constexpr int kMaxSearchVisits = 1500;
constexpr size_t kMaxMatches = 25;

bool isMatch(DeskState& state, Platform& platform, const Element& candidate, const std::string& query,
             bool typeableOnly) {
  std::string role = axString(platform, candidate, "AXRole").value_or("");
  if (typeableOnly && !state.typeable.count(role)) return false;
  std::optional<Rect> frame = axFrame(platform, candidate);
  if (!frame || frame->width <= 0 || frame->height <= 0) return false;
  // std::string::find locates an empty string in every text, so an empty query has to be settled
  // here: it accepts a typeable element and rejects the rest.
  if (query.empty()) return typeableOnly;
  return matchText(platform, candidate, role).find(query) != std::string::npos;
}

}  // namespace

std::string matchText(Platform& platform, const Element& element, const std::string& role) {
  std::string text = nameOf(platform, element, role);
  text += " " + axString(platform, element, "AXIdentifier").value_or("");
  text += " " + axString(platform, element, "AXValue").value_or("");
  text += " " + roleName(role);
  return lowercased(text);
}

std::vector<Element> search(DeskState& state, Platform& platform, const Element& root, const std::string& query,
                            bool typeableOnly) {
  std::string lowered = lowercased(query);
  std::vector<Element> matches;
  std::deque<std::pair<Element, int>> queue{{root, 0}};
  for (int visited = 0; visited < kMaxSearchVisits && !queue.empty() && matches.size() < kMaxMatches; ++visited) {
    // The pair is moved into a new object, so it outlives the pop_front that destroys the front of
    // the queue.
    auto [current, depth] = std::move(queue.front());
    queue.pop_front();
    if (isMatch(state, platform, current, lowered, typeableOnly)) matches.push_back(current);
    // An element at depth 20 is still tested above, but its children are not queued.
    if (depth < kMaxSearchDepth) {
      for (Element& child : axChildren(platform, current)) queue.emplace_back(std::move(child), depth + 1);
    }
  }
  return matches;
}

std::vector<std::string> findElement(DeskState& state, Platform& platform, const Element& root,
                                     const std::string& query, bool typeableOnly) {
  return registerMatches(state, platform, search(state, platform, root, query, typeableOnly));
}

std::vector<std::string> registerMatches(DeskState& state, Platform& platform, const std::vector<Element>& matches) {
  std::vector<std::string> lines;
  MappingHold mapping(state, platform);
  for (const Element& match : matches) {
    int64_t id = registerElement(state, match);
    lines.push_back("[" + std::to_string(id) + "] " + describe(state, platform, match));
  }
  return lines;
}

}  // namespace zandrel
