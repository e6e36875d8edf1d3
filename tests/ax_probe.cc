// A test and benchmark helper: drives the real accessibility layer and focus queries of
// zandrel-desk's Linux backend through JSON lines, so that tests can look at what the tools
// build on. One request per line on standard input, one reply per line on standard output.
//
//   {"op":"frontPid"}                         → {"pid":…, "us":…}
//   {"op":"focused"}                          → {"role":…, "title":…, "value":…, "us":…} or {"absent":true}
//   {"op":"windows","pid":P}                  → {"windows":[{"title","role","frame":[x,y,w,h]|null}], "us":…}
//   {"op":"tree","pid":P,"batch":B}           → {"count":…, "us":…, "cpuUs":…, "tree":[…]} every window's
//                                                whole tree, with the time and this process's CPU time
//   {"op":"read","pid":P,"attribute":"AXTitle"} → the attribute of the app's first window, {"ms":…}
//   {"op":"find","pid":P,"role":R,"text":T}   → {"id":…} the first element (breadth-first) of role R whose
//                                                title, description or placeholder contains T, or {"absent":true};
//                                                with "x","y" (screen points) only one whose frame holds that point
//   {"op":"get","id":N,"attribute":A}         → {"value":…, "ms":…} (null when absent)
//   {"op":"set","id":N,"attribute":A,"value":V} → {"ok":…, "ms":…}
//   {"op":"settable","id":N,"attribute":A}    → {"ok":…}
//   {"op":"press","id":N}                     → {"ok":…, "ms":…}
//   {"op":"pidOf","id":N}                     → {"pid":…}

#include <chrono>
#include <ctime>
#include <deque>
#include <iostream>
#include <map>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/windows/focus.h"
#include "desk/windows/ax_access.h"
#include "platform/linux/linux_desktop.h"

namespace {

using namespace zandrel;

// Windows sit at depth 0, so an element at depth 14 is still reported or tested but its children
// are never read. That gives at most 15 levels and bounds the walk in both node and findElement.
constexpr int kMaxDepth = 14;

// An element without a frame becomes JSON null, which keeps it distinct from a real frame of zero
// size.
Json frameJson(Platform& platform, const Element& element) {
  std::optional<Rect> frame = axFrame(platform, element);
  if (!frame) return nullptr;
  return Json::array({frame->x, frame->y, frame->width, frame->height});
}

// Builds one element's JSON and recurses into its children, parents before children. The count is
// passed by reference, so one counter runs on across all the windows of a tree request.
Json node(Platform& platform, const Element& element, int depth, size_t& count) {
  ++count;
  Json out = {{"role", axString(platform, element, "AXRole").value_or("?")},
              {"title", axString(platform, element, "AXTitle").value_or("")},
              {"description", axString(platform, element, "AXDescription").value_or("")},
              {"placeholder", axString(platform, element, "AXPlaceholderValue").value_or("")},
              {"identifier", axString(platform, element, "AXIdentifier").value_or("")},
              {"text", axString(platform, element, "AXValue").value_or("")},
              {"enabled", axBool(platform, element, "AXEnabled").value_or(false)},
              {"focused", axBool(platform, element, "AXFocused").value_or(false)},
              {"frame", frameJson(platform, element)}};
  Json children = Json::array();
  if (depth < kMaxDepth) {
    for (const Element& child : axChildren(platform, element)) children.push_back(node(platform, child, depth + 1, count));
  }
  // Set even at the depth limit, so a reader always finds an array here, possibly empty.
  out["children"] = std::move(children);
  return out;
}

// CPU time used by all threads of this process, in microseconds; work done inside the inspected
// app is not in it. The seconds are widened to 64 bits before the multiplication. For example, 2 s
// and 500000000 ns give 2500000.
int64_t cpuUs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// Whole microseconds since start, on the steady clock so that a change of the system time cannot
// distort a measurement.
int64_t since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

// Elements found so far, by the id handed out for them.
using Found = std::map<int64_t, Element>;

// Points and sizes become two-number arrays. An element or a list of elements has no JSON form, so
// only the word "element" tells that something was there. An empty value becomes null.
Json valueJson(const AxValue& value) {
  if (auto* text = std::get_if<std::string>(&value)) return *text;
  if (auto* number = std::get_if<double>(&value)) return *number;
  if (auto* flag = std::get_if<bool>(&value)) return *flag;
  if (auto* point = std::get_if<Point>(&value)) return Json::array({point->x, point->y});
  if (auto* size = std::get_if<Size>(&value)) return Json::array({size->width, size->height});
  if (std::holds_alternative<Element>(value) || std::holds_alternative<std::vector<Element>>(value)) return "element";
  return nullptr;
}

// Integers are turned into doubles, so 3 is written as 3.0. Null, arrays and objects give an empty
// value.
AxValue requestValue(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>();
  return {};
}

// The match is a case-sensitive substring search. An empty text is found in any string, even an
// absent attribute read as "", so a find request without text selects by role alone.
bool mentions(Platform& platform, const Element& element, const std::string& text) {
  for (const char* attribute : {"AXTitle", "AXDescription", "AXPlaceholderValue"}) {
    if (axString(platform, element, attribute).value_or("").find(text) != std::string::npos) return true;
  }
  return false;
}

// A request with "x" must carry "y" too. The right and bottom edges are outside: a frame with x 10
// and width 20 holds 10 but not 30, so adjoining frames never both claim a point on their shared
// edge. An element without a frame holds no point.
bool holds(Platform& platform, const Element& element, const Json& request) {
  if (!request.contains("x")) return true;
  std::optional<Rect> frame = axFrame(platform, element);
  double x = request["x"].get<double>(), y = request["y"].get<double>();
  return frame && frame->x <= x && x < frame->x + frame->width && frame->y <= y && y < frame->y + frame->height;
}

Element findElement(DeskState& state, Platform& platform, const Json& request) {
  int32_t pid = request.value("pid", 0);
  std::string role = request.value("role", ""), text = request.value("text", "");
  std::deque<std::pair<Element, int>> queue;
  for (const Element& window : axWindows(state, platform, pid)) queue.emplace_back(window, 0);
  // At most 4000 elements are examined, which bounds the time spent on a huge tree; a match beyond
  // that is reported as absent.
  for (int visited = 0; !queue.empty() && visited < 4000; ++visited) {
    // This copies the pair, because pop_front destroys the original.
    auto [element, depth] = queue.front();
    queue.pop_front();
    if (axString(platform, element, "AXRole").value_or("") == role && mentions(platform, element, text) &&
        holds(platform, element, request)) {
      return element;
    }
    if (depth < kMaxDepth) {
      // Children go to the back of the queue, so every element of one depth is tested before any
      // deeper one.
      for (const Element& child : axChildren(platform, element)) queue.emplace_back(child, depth + 1);
    }
  }
  return nullptr;
}

// Serves the operations on an element that an earlier find handed out. The id is checked before
// the operation, so an unknown operation without a known id is answered with "unknown id".
Json elementOp(Platform& platform, Found& found, const Json& request) {
  // Ids start at 1, so the default 0 matches nothing.
  auto it = found.find(request.value("id", int64_t{0}));
  if (it == found.end()) return {{"error", "unknown id"}};
  const Element& element = it->second;
  std::string op = request.value("op", "");
  std::string attribute = request.value("attribute", "AXValue");
  auto start = std::chrono::steady_clock::now();
  if (op == "get") {
    Json value = valueJson(platform.accessibility.read(element, attribute));
    // Division drops the fraction: 1999 microseconds are reported as 1 ms.
    return {{"value", value}, {"ms", since(start) / 1000}};
  }
  if (op == "set") {
    bool ok = platform.accessibility.write(element, attribute, requestValue(request.value("value", Json())));
    return {{"ok", ok}, {"ms", since(start) / 1000}};
  }
  if (op == "settable") return {{"ok", platform.accessibility.settable(element, attribute)}};
  if (op == "press") {
    bool ok = platform.accessibility.perform(element, "AXPress");
    return {{"ok", ok}, {"ms", since(start) / 1000}};
  }
  if (op == "pidOf") return {{"pid", platform.accessibility.pidOf(element)}};
  return {{"error", "unknown op"}};
}

Json answer(DeskState& state, Platform& platform, linux::LinuxDesktop& desktop, Found& found,
            const Json& request) {
  std::string op = request.value("op", "");
  int32_t pid = request.value("pid", 0);
  auto start = std::chrono::steady_clock::now();
  if (op == "frontPid") {
    int32_t front = frontPid(platform);
    return {{"pid", front}, {"us", since(start)}};
  }
  if (op == "focused") {
    Element focused = focusedControl(platform);
    int64_t us = since(start);
    if (!focused) return {{"absent", true}, {"us", us}};
    return {{"role", axString(platform, focused, "AXRole").value_or("")},
            {"title", axString(platform, focused, "AXTitle").value_or("")},
            {"value", axString(platform, focused, "AXValue").value_or("")},
            {"pid", platform.accessibility.pidOf(focused)},
            {"us", us}};
  }
  if (op == "windows") {
    Json windows = Json::array();
    for (const Element& window : axWindows(state, platform, pid)) {
      windows.push_back({{"title", axString(platform, window, "AXTitle").value_or("")},
                         {"role", axString(platform, window, "AXRole").value_or("")},
                         {"frame", frameJson(platform, window)}});
    }
    return {{"windows", windows}, {"us", since(start)}};
  }
  if (op == "tree") {
    desktop.setBatchReads(request.value("batch", true));
    size_t count = 0;
    Json tree = Json::array();
    start = std::chrono::steady_clock::now();
    int64_t cpuStart = cpuUs();
    for (const Element& window : axWindows(state, platform, pid)) tree.push_back(node(platform, window, 0, count));
    int64_t us = since(start), cpu = cpuUs() - cpuStart;
    desktop.setBatchReads(true);
    return {{"count", count}, {"us", us}, {"cpuUs", cpu}, {"tree", tree}};
  }
  if (op == "read") {
    std::vector<Element> windows = axWindows(state, platform, pid);
    AxValue value = windows.empty() ? AxValue{} : platform.accessibility.read(windows[0], request.value("attribute", "AXTitle"));
    return {{"present", value.index() != 0}, {"windows", windows.size()}, {"ms", since(start) / 1000}};
  }
  if (op == "find") {
    Element element = findElement(state, platform, request);
    if (!element) return {{"absent", true}, {"ms", since(start) / 1000}};
    int64_t id = static_cast<int64_t>(found.size()) + 1;
    found[id] = element;
    return {{"id", id}, {"ms", since(start) / 1000}};
  }
  return elementOp(platform, found, request);
}

}  // namespace

int main() {
  zandrel::DeskState state;
  zandrel::linux::LinuxDesktop desktop(ZANDREL_SESSION_MODULE_DIR);
  Found found;
  std::string line;
  while (std::getline(std::cin, line)) {
    zandrel::Json request = zandrel::Json::parse(line, nullptr, false);
    std::cout << answer(state, desktop.platform(), desktop, found, request).dump() << std::endl;
  }
  return 0;
}
