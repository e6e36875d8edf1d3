#include "desk/controls/control_tools.h"

#include "desk/base/args.h"
#include "desk/base/done.h"
#include "desk/base/target_error.h"
#include "desk/controls/control_typing.h"
#include "desk/controls/element_actions.h"
#include "desk/controls/element_search.h"
#include "desk/controls/element_tree.h"
#include "desk/controls/expected_control.h"
#include "desk/windows/window_match.h"

namespace zandrel {

namespace {

constexpr int64_t kDefaultTreeLines = 250;
constexpr int64_t kMaxTreeLines = 5000;

// The separator depends on the text so far, so leading empty lines vanish: {"", "a"} gives "a",
// while {"a", "", "b"} keeps its blank line.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += "\n";
    joined += line;
  }
  return joined;
}

// The control registered under "id", refused when "expect" is given and the control is no longer
// the one the bot was shown.
Element registeredElement(DeskState& state, Platform& platform, const Json& args) {
  int64_t id = whole(args, "id");
  Element found = element(state, id);
  if (std::optional<std::string> expected = expectedLabel(args)) checkExpected(platform, id, found, *expected);
  return found;
}

// The box type_into works on: the registered "id", else the first text box of the window that
// matches the query, nearest to the window first.
Element typingTarget(DeskState& state, Platform& platform, const Json& args) {
  if (has(args, "id")) return registeredElement(state, platform, args);
  std::string query = searchQuery(args);
  WindowRoot found = windowRoot(state, platform, findWindow(platform, args));
  std::vector<Element> boxes = search(state, platform, found.root, query, true);
  if (!boxes.empty()) return boxes.front();
  std::string message = "No text box found";
  if (has(args, "query")) {
    message += " matching \"" + str(args, "query") + "\"";
  }
  throw TargetError(message + ". Take a screenshot or use find_element.");
}

}  // namespace

// The control query of a search. "text" is what type_into types, so when it is present a "name"
// is not taken for a query (it may still pick the window).
std::string searchQuery(const Json& args) {
  if (has(args, "query")) return str(args, "query");
  // With {text: "hi", name: "Mail"} the query is empty and any text box will do; {name: "Mail"}
  // alone searches for "Mail".
  if (!has(args, "text") && has(args, "name")) return str(args, "name");
  return "";
}

Json getAccessibilityTreeTool(DeskState& state, Platform& platform, const Json& args) {
  WindowRoot found = windowRoot(state, platform, findWindow(platform, args));
  int64_t limit = whole(args, "limit", kDefaultTreeLines, {1, kMaxTreeLines});
  std::vector<std::string> lines = accessibilityTree(state, platform, found.root, limit);
  return {{"window", found.window.title},
          {"process", found.window.owner},
          {"elements", joinLines(lines)},
          {"note", "Coordinates are centers in the latest screenshot. Use click_element {id} or click {x,y}."}};
}

Json findElementTool(DeskState& state, Platform& platform, const Json& args) {
  bool typeableOnly = flag(args, "typeable", false);
  std::string query = searchQuery(args);
  WindowRoot found = windowRoot(state, platform, findWindow(platform, args));
  std::vector<std::string> lines = findElement(state, platform, found.root, query, typeableOnly);
  // Finding nothing is a normal reply here, whereas typingTarget throws when its search comes back
  // empty.
  return {{"matches", lines.empty() ? "(no control matches \u2014 take a screenshot and look)" : joinLines(lines)},
          {"note", "Use type_into {id, text, submit?} for text boxes and click_element {id} for buttons."}};
}

Json clickElementTool(DeskState& state, Platform& platform, const Json& args) {
  Element target = registeredElement(state, platform, args);
  bool useMouse = flag(args, "useMouse", false);
  clickElement(platform, target, useMouse);
  return done();
}

Json typeIntoTool(DeskState& state, Platform& platform, const Json& args) {
  Element box = typingTarget(state, platform, args);
  // Read before typeInto starts, so a missing text fails before any application is brought forward
  // or box cleared.
  std::string text = str(args, "text");
  bool clear = flag(args, "clear", true);
  bool submit = flag(args, "submit", false);
  TypeIntoResult typed = typeInto(state, platform, box, text, clear, submit);
  // Null means the box could not be read; an empty string means it was read and is empty.
  Json valueAfterTyping = typed.valueAfterTyping ? Json(*typed.valueAfterTyping) : Json(nullptr);
  return {{"ok", true},
          {"target", typed.target},
          {"valueAfterTyping", valueAfterTyping},
          {"verified", typed.verified},
          {"submitted", typed.submitted},
          {"note", typed.verified ? "The box holds the text."
                                  : "Could not read the box back; check with a screenshot before reporting."}};
}

Json setValueTool(DeskState& state, Platform& platform, const Json& args) {
  Element box = registeredElement(state, platform, args);
  std::string value = str(args, "value");
  return {{"ok", true}, {"valueAfterTyping", setValue(state, platform, box, value)}};
}

}  // namespace zandrel
