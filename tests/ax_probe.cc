// A test and benchmark helper: drives the real accessibility layer and focus queries of
// zandrel-desk's Linux backend through JSON lines, so that tests can look at what the tools
// build on. One request per line on standard input, one reply per line on standard output.
//
//   {"op":"frontPid"}                         → {"pid":…, "us":…}
//   {"op":"focused"}                          → {"role":…, "title":…, "value":…, "us":…} or {"absent":true}
//   {"op":"windows","pid":P}                  → {"windows":[{"title","role","frame":[x,y,w,h]|null}], "us":…}
//   {"op":"tree","pid":P,"batch":B}           → {"count":…, "us":…, "tree":[…]} every window's whole tree
//   {"op":"read","pid":P,"attribute":"AXTitle"} → the attribute of the app's first window, {"ms":…}

#include <chrono>
#include <iostream>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/windows/focus.h"
#include "desk/windows/ax_access.h"
#include "platform/linux/linux_platform.h"

namespace {

using namespace zandrel;

constexpr int kMaxDepth = 14;

Json frameJson(Platform& platform, const Element& element) {
  std::optional<Rect> frame = axFrame(platform, element);
  if (!frame) return nullptr;
  return Json::array({frame->x, frame->y, frame->width, frame->height});
}

Json node(Platform& platform, const Element& element, int depth, size_t& count) {
  ++count;
  Json out = {{"role", axString(platform, element, "AXRole").value_or("?")},
              {"title", axString(platform, element, "AXTitle").value_or("")},
              {"enabled", axBool(platform, element, "AXEnabled").value_or(false)},
              {"focused", axBool(platform, element, "AXFocused").value_or(false)},
              {"frame", frameJson(platform, element)}};
  Json children = Json::array();
  if (depth < kMaxDepth) {
    for (const Element& child : axChildren(platform, element)) children.push_back(node(platform, child, depth + 1, count));
  }
  out["children"] = std::move(children);
  return out;
}

int64_t since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

Json answer(DeskState& state, Platform& platform, linux_x11::LinuxDesktop& desktop, const Json& request) {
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
    for (const Element& window : axWindows(state, platform, pid)) tree.push_back(node(platform, window, 0, count));
    int64_t us = since(start);
    desktop.setBatchReads(true);
    return {{"count", count}, {"us", us}, {"tree", tree}};
  }
  if (op == "read") {
    std::vector<Element> windows = axWindows(state, platform, pid);
    AxValue value = windows.empty() ? AxValue{} : platform.accessibility.read(windows[0], request.value("attribute", "AXTitle"));
    return {{"present", value.index() != 0}, {"windows", windows.size()}, {"ms", since(start) / 1000}};
  }
  return {{"error", "unknown op"}};
}

}  // namespace

int main() {
  zandrel::DeskState state;
  zandrel::linux_x11::LinuxDesktop desktop;
  std::string line;
  while (std::getline(std::cin, line)) {
    zandrel::Json request = zandrel::Json::parse(line, nullptr, false);
    std::cout << answer(state, desktop.platform(), desktop, request).dump() << std::endl;
  }
  return 0;
}
