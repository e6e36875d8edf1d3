#include "desk/waiting/wait_tools.h"

#include <memory>

#include "desk/base/args.h"
#include "desk/base/mapping.h"
#include "desk/base/target_error.h"
#include "desk/controls/control_tools.h"
#include "desk/waiting/wait_conditions.h"

namespace zandrel {

namespace {

constexpr int64_t kDefaultTimeoutMs = 5000;
constexpr int64_t kMaxTimeoutMs = 30000;
constexpr int64_t kDefaultQuietMs = 300;
constexpr WholeRange kHandles{0, 4294967295};

const char* const kWhichWindow = "Say which window: \"title\", \"name\", \"app\" or \"handle\"";

// Reads the window arguments as findWindow will, so that a bad handle fails now rather than after
// the whole wait.
void checkWindowArgs(const Json& args, bool required) {
  if (has(args, "handle")) {
    whole(args, "handle", std::nullopt, kHandles);
    return;
  }
  for (const char* key : {"title", "name", "app"}) {
    if (has(args, key)) return;
  }
  if (required) throw TargetError(kWhichWindow);
}

WindowName windowName(const Json& args) {
  checkWindowArgs(args, true);
  if (has(args, "handle")) return {static_cast<uint32_t>(whole(args, "handle", std::nullopt, kHandles)), ""};
  for (const char* key : {"title", "name", "app"}) {
    if (has(args, key)) return {std::nullopt, str(args, key)};
  }
  throw TargetError(kWhichWindow);
}

// "x", "y", "w", "h" in image coordinates, else the main display.
Rect area(DeskState& state, Platform& platform, const Json& args) {
  if (!has(args, "x") && !has(args, "y") && !has(args, "w") && !has(args, "h")) return mainBounds(platform);
  double x = numIn(args, "x"), y = numIn(args, "y"), w = numIn(args, "w"), h = numIn(args, "h");
  if (!(w > 0 && h > 0)) throw TargetError("Nothing to capture there");
  Point from = toScreen(state, platform, x, y);
  Point to = toScreen(state, platform, x + w, y + h);
  return {from.x, from.y, to.x - from.x, to.y - from.y};
}

std::unique_ptr<Condition> condition(DeskState& state, Platform& platform, const std::string& name, const Json& args,
                                     bool gone) {
  if (name == "window") {
    checkWindowArgs(args, true);
    return windowCondition(state, platform, args, gone);
  }
  if (name == "element") {
    checkWindowArgs(args, false);
    std::string query = searchQuery(args);
    bool typeableOnly = flag(args, "typeable", false);
    if (query.empty() && !typeableOnly) throw TargetError("Missing \"query\"");
    return elementCondition(state, platform, args, query, typeableOnly, gone);
  }
  if (name == "focus") return focusCondition(state, platform, windowName(args), gone);
  if (name == "text") {
    std::string text = str(args, "text");
    return textCondition(state, platform, text, area(state, platform, args), gone);
  }
  if (name == "settled") {
    int64_t quietMs = whole(args, "quietMs", kDefaultQuietMs, {0, kMaxTimeoutMs});
    return settledCondition(state, platform, area(state, platform, args), quietMs);
  }
  throw TargetError("Unknown condition \"" + name +
                    "\": wait for \"window\", \"element\", \"text\", \"focus\" or \"settled\"");
}

}  // namespace

Json waitForTool(DeskState& state, Platform& platform, const Json& args) {
  std::string name = str(args, "condition");
  int64_t timeoutMs = whole(args, "timeout", kDefaultTimeoutMs, {0, kMaxTimeoutMs});
  bool gone = flag(args, "gone", false);
  std::unique_ptr<Condition> waiting = condition(state, platform, name, args, gone);
  return waitFor(platform, *waiting, timeoutMs);
}

}  // namespace zandrel
