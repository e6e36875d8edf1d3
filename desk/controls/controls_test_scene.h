#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/base/target_error.h"
#include "desk/base/tool_handler.h"
#include "desk/controls/control_tools.h"
#include "desk/input/input_tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {

// A desktop of two applications for the controls tests: Mail in front with its "Inbox" window, and
// Notes behind it. The main display is 1366 × 768, so before any screenshot image coordinates equal
// screen points. Tests add the controls they need to mailWindow.
struct ControlsTest : testing::Test {
  static constexpr int32_t kMail = 100;
  static constexpr int32_t kNotes = 200;

  ControlsTest() {
    desktop.displays.add({0, 0, 1366, 768});
    desktop.apps.add(kNotes, "Notes");
    notesWindow = desktop.apps.openWindow(kNotes, "Todo", {900, 100, 300, 300});
    desktop.apps.add(kMail, "Mail");
    mailWindow = desktop.apps.openWindow(kMail, "Inbox", {100, 100, 800, 600});
    desktop.apps.setFront(kMail);
  }

  Platform& platform() { return desktop.platform(); }
  Json run(ToolHandler tool, const Json& args) { return tool(state, platform(), args); }
  // The message of the tool's TargetError, or "(no error)".
  std::string failure(ToolHandler tool, const Json& args) {
    try {
      tool(state, platform(), args);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
  std::string tree(Json args = Json::object()) { return run(getAccessibilityTreeTool, args)["elements"]; }
  std::string matches(const Json& args) { return run(findElementTool, args)["matches"]; }
  static std::string valueOf(const sim::NodePtr& box) { return std::get<std::string>(box->attributes["AXValue"]); }
  // The registered id of a node, from the latest listing; 0 when it has none.
  int64_t idOf(const sim::NodePtr& node) const {
    for (const auto& [id, element] : state.elements) {
      if (sim::nodeOf(element) == node) return id;
    }
    return 0;
  }

  sim::SimDesktop desktop;
  DeskState state;
  sim::NodePtr mailWindow;
  sim::NodePtr notesWindow;
};

}  // namespace zandrel
