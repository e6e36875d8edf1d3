// A test helper: asks the compositor's own IPC through the Wayland backend's compositor facts, so
// that tests can hold them against what the compositor's own tools say. One JSON line out.
//
//   zandrel-compositor-probe views      → {"compositor":"sway","views":[{"id","appId","title","pid",
//                                          "frame":[x,y,w,h]|null,"client":…,"focused","visible",
//                                          "minimized"}]|null,"us":…}
//   zandrel-compositor-probe focus ID   → {"compositor":…,"focused":true|false,"us":…}
//
// {"compositor":null} and exit status 2 when the session names no compositor IPC.

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/linux/wayland/compositor_facts.h"

namespace {

using nlohmann::json;
using zandrel::linux::wayland::CompositorView;

json rect(const std::optional<zandrel::Rect>& r) {
  if (!r) return nullptr;
  return json::array({r->x, r->y, r->width, r->height});
}

json viewJson(const CompositorView& view) {
  return {{"id", view.id},          {"appId", view.appId},   {"title", view.title},
          {"pid", view.pid},        {"frame", rect(view.frame)}, {"client", rect(view.client)},
          {"focused", view.focused}, {"visible", view.visible}, {"minimized", view.minimized}};
}

}  // namespace

int main(int argc, char** argv) {
  std::string op = argc > 1 ? argv[1] : "";
  if (!(op == "views" && argc == 2) && !(op == "focus" && argc == 3)) {
    std::cout << json{{"error", "usage: zandrel-compositor-probe views | focus ID"}}.dump() << "\n";
    return 64;
  }
  auto facts = zandrel::linux::wayland::connectCompositorFacts();
  if (!facts) {
    std::cout << json{{"compositor", nullptr}}.dump() << "\n";
    return 2;
  }
  json out = {{"compositor", facts->name()}};
  auto start = std::chrono::steady_clock::now();
  if (op == "views") {
    auto views = facts->views();
    out["views"] = nullptr;
    if (views) {
      out["views"] = json::array();
      for (const CompositorView& view : *views) out["views"].push_back(viewJson(view));
    }
  } else {
    out["focused"] = facts->focus(argv[2]);
  }
  out["us"] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  std::cout << out.dump() << "\n";
  return 0;
}
