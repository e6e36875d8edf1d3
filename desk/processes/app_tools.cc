#include "desk/processes/app_tools.h"

#include "desk/base/args.h"
#include "desk/processes/app_launch.h"
#include "desk/processes/app_list.h"
#include "desk/windows/window_list.h"

namespace zandrel {

// "name" wins over "app"; with neither, the bot is told about "app".
Json launchAppTool(DeskState& state, Platform& platform, const Json& args) {
  std::string target = has(args, "name") ? str(args, "name") : str(args, "app");
  std::string extra = str(args, "args", "");
  LaunchOutcome outcome = launchApp(state, platform, target, extra);
  Json reply{{"launched", true},
             {"app", outcome.app},
             {"window", outcome.window ? describeWindow(state, platform, *outcome.window, outcome.focused) : Json()}};
  if (outcome.note) reply["note"] = *outcome.note;
  return reply;
}

// "query" filters only the installed list; it is not even read for the running one.
Json listAppsTool(DeskState&, Platform& platform, const Json& args) {
  if (flag(args, "installed", false)) {
    std::string query = has(args, "query") ? str(args, "query") : "";
    return Json{{"installed", installedNames(platform, query)}, {"note", kInstalledNote}};
  }
  Json apps = Json::array();
  for (const RunningAppRow& row : runningApps(platform)) {
    apps.push_back(Json{{"name", row.name}, {"pid", row.pid}, {"title", row.title}});
  }
  return Json{{"apps", std::move(apps)}};
}

}  // namespace zandrel
