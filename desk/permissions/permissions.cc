#include "desk/permissions/permissions.h"

#include <algorithm>
#include <exception>

#include "desk/processes/run.h"

namespace zandrel {

namespace {

constexpr const char* kAllGranted = "All permissions granted.";

// A permission query that fails counts as not granted: these tools never report an error.
template <typename Query>
bool granted(Query query) {
  try {
    return query();
  } catch (const std::exception&) {
    return false;
  }
}

bool booleanAt(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

bool isProbeMode(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), kProbeArgument) != arguments.end();
}

Json probeLine(Platform& platform) {
  Permissions& permissions = platform.permissions;
  return {{"screenRecording", granted([&] { return permissions.screenRecording(); })},
          {"accessibility", granted([&] { return permissions.accessibility(); })}};
}

namespace {

StartedRun startProbe(DeskState& state, Platform& platform) {
  std::string program = platform.processes.ownExecutable();
  if (program.empty()) program = state.argument0;
  return StartedRun(platform, program, {std::string(kProbeArgument)}, kProbeTimeoutMs);
}

std::optional<ProbeAnswer> probeAnswer(StartedRun& started) {
  RunResult probe = started.finish();
  if (probe.status != 0) return std::nullopt;
  Json line = Json::parse(probe.output, nullptr, false);
  if (line.is_discarded() || !line.is_object()) return std::nullopt;
  return ProbeAnswer{booleanAt(line, "screenRecording"), booleanAt(line, "accessibility")};
}

}  // namespace

std::optional<ProbeAnswer> probePermissions(DeskState& state, Platform& platform) {
  StartedRun probe = startProbe(state, platform);
  return probeAnswer(probe);
}

Json permissions(DeskState& state, Platform& platform, bool request) {
  Permissions& system = platform.permissions;
  // The probe copy asks the same services as this process does: both wait side by side, so a
  // service that does not answer costs one time-out, not two.
  StartedRun probe = startProbe(state, platform);
  bool screenNow = granted([&] { return system.screenRecording(); });
  bool accessibilityNow = granted([&] { return system.accessibility(); });
  bool screen = screenNow;
  bool accessibility = accessibilityNow;
  // The fresh copy can only add grants. When this process already sees both, its answer cannot
  // change the result and it is not waited for: starting it, loading its accessibility libraries
  // and connecting to the buses is most of a check's time.
  if (screenNow && accessibilityNow) {
    probe.abandon();
  } else if (std::optional<ProbeAnswer> fresh = probeAnswer(probe)) {
    screen = screen || fresh->screen;
    accessibility = accessibility || fresh->accessibility;
  }
  // The screen comes first: asking for both at once would stack two prompts.
  if (request && !screen) screen = granted([&] { return system.requestScreenRecording(); });
  if (request && !accessibility) accessibility = granted([&] { return system.requestAccessibility(); });
  bool restarting = (screen && !screenNow) || (accessibility && !accessibilityNow);
  if (restarting) state.exitAfterReply = true;
  std::string note = screen && accessibility ? std::string(kAllGranted) : platform.words.grantMissing;
  if (std::string session = system.sessionNote(); !session.empty()) note = session + " " + note;
  return {{"screenRecording", screen}, {"accessibility", accessibility}, {"restarting", restarting}, {"note", note}};
}



}  // namespace zandrel
