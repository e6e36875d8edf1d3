#include "desk/permissions/permissions.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using sim::SimProgram;

// Spelled out again because the constant in permissions.cc is local to that file; a change of
// wording has to be made in both places.
constexpr const char* kAllGranted = "All permissions granted.";
constexpr const char* kMissing =
    "Grant Zandrel Desktop the missing permission in System Settings → Privacy & Security (Screen Recording "
    "for screenshots, Accessibility for mouse/keyboard/controls), then call check_permissions again; if it "
    "still says missing, restart Zandrel Desktop.";

// The complete expected reply. The note follows from the two permissions: one missing is enough
// for the long text.
Json status(bool screen, bool accessibility, bool restarting) {
  return {{"screenRecording", screen},
          {"accessibility", accessibility},
          {"restarting", restarting},
          {"note", screen && accessibility ? kAllGranted : kMissing}};
}

struct PermissionsTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  // Has to equal the path the simulated desktop gives as its own executable, since that is the
  // program the probe starts.
  const std::string self = "/usr/bin/zandrel-desk";

  // A negative running time stands for a program that does not end by itself. The default of 30 ms
  // is well inside the probe's time-out.
  void probeSays(std::string output, int32_t exitStatus = 0, int64_t runsForMs = 30) {
    desktop.processes.install(self, SimProgram{std::move(output), exitStatus, runsForMs});
  }
  void inProcess(bool screen, bool accessibility) {
    desktop.permissions.screen = screen;
    desktop.permissions.trusted = accessibility;
  }
  Json check() { return permissions(state, desktop.platform(), false); }
  Json request() { return permissions(state, desktop.platform(), true); }
};

TEST_F(PermissionsTest, BothGrantedInProcessStartsTheProbeButDoesNotWaitForItAndNeedsNoRestart) {
  inProcess(true, true);
  probeSays(R"({"screenRecording":true,"accessibility":true})");
  EXPECT_EQ(check(), status(true, true, false));
  EXPECT_FALSE(state.exitAfterReply);
  // Its answer could only add grants; the 30 ms it runs are not waited for.
  EXPECT_LT(desktop.clock.nowMs(), 30);
  ASSERT_EQ(desktop.processes.started().size(), 1u);
  EXPECT_EQ(desktop.processes.started()[0].path, self);
  EXPECT_EQ(desktop.processes.started()[0].arguments, std::vector<std::string>{"--probe-permissions"});
}

// Each side sees one permission, and either side is enough, so both count as granted. The screen
// is new to this process, hence the restart. With nothing missing, a request shows no prompt
// either. The blanks and line breaks around the JSON do no harm.
TEST_F(PermissionsTest, AGrantOnlyAFreshProcessSeesRestartsTheServerForCheckAndRequestAlike) {
  probeSays(" \n{\"screenRecording\":true,\"accessibility\":false}\n");
  inProcess(false, true);
  EXPECT_EQ(check(), status(true, true, true));
  EXPECT_TRUE(state.exitAfterReply);
  EXPECT_TRUE(desktop.permissions.requests.empty());

  DeskState fresh;
  EXPECT_EQ(permissions(fresh, desktop.platform(), true), status(true, true, true));
  EXPECT_TRUE(fresh.exitAfterReply);
  EXPECT_TRUE(desktop.permissions.requests.empty());
}

// This process has only the screen permission, while most of the probes claim accessibility too.
// Had such an answer been used, accessibility would be true and a restart would follow. In the
// last case the object is accepted, but its values are not booleans and count as false.
TEST_F(PermissionsTest, AProbeWithoutAUsableAnswerLeavesTheDecisionToThisProcess) {
  struct Case {
    const char* what;
    SimProgram probe;
  } cases[] = {
      {"garbage around the line", {"warning: noise\n{\"screenRecording\":true,\"accessibility\":true}", 0, 30}},
      {"a failure", {R"({"screenRecording":true,"accessibility":true})", 1, 30}},
      {"a hang", {R"({"screenRecording":true,"accessibility":true})", 0, -1}},
      {"not an object", {"[true,true]", 0, 30}},
      {"no output", {"", 0, 30}},
      {"values that are not booleans", {R"({"screenRecording":"true","accessibility":1})", 0, 30}},
  };
  for (const Case& c : cases) {
    sim::SimDesktop scene;
    scene.permissions.screen = true;
    scene.processes.install(self, c.probe);
    DeskState fresh;
    EXPECT_EQ(permissions(fresh, scene.platform(), false), status(true, false, false)) << c.what;
    EXPECT_FALSE(fresh.exitAfterReply) << c.what;
  }
}

// The clock is simulated, so the test does not really wait; 5000 is kProbeTimeoutMs.
TEST_F(PermissionsTest, AHangingProbeIsStoppedAfterFiveSeconds) {
  probeSays("", 0, -1);
  EXPECT_EQ(check(), status(false, false, false));
  EXPECT_EQ(desktop.clock.nowMs(), 5000);
  EXPECT_TRUE(desktop.processes.started()[0].terminateRequested);
}

// No program is installed at the path, so the probe cannot start and the reply holds what this
// process sees.
TEST_F(PermissionsTest, AProbeThatCannotStartCountsAsNoAnswer) {
  inProcess(true, false);
  EXPECT_EQ(check(), status(true, false, false));
}

// An empty executable path makes startProbe fall back to state.argument0. The accessibility grant
// can only have come from the program installed there.
TEST_F(PermissionsTest, WithoutAnExecutableOfItsOwnTheProbeIsArgumentZero) {
  desktop.processes.setOwnExecutable("");
  state.argument0 = "./zandrel-desk";
  desktop.processes.install("./zandrel-desk", SimProgram{R"({"screenRecording":false,"accessibility":true})"});
  EXPECT_EQ(check(), status(false, true, true));
}

// Both sides report nothing granted, so both prompts are due. The refused screen request does not
// keep the accessibility request from following.
TEST_F(PermissionsTest, ARequestAsksForTheScreenFirstThenAccessibilityAndCheckNeverAsks) {
  probeSays(R"({"screenRecording":false,"accessibility":false})");
  EXPECT_EQ(check(), status(false, false, false));
  EXPECT_TRUE(desktop.permissions.requests.empty());

  EXPECT_EQ(request(), status(false, false, false));
  EXPECT_EQ(desktop.permissions.requests, (std::vector<std::string>{"screen", "accessibility"}));
  EXPECT_FALSE(state.exitAfterReply);
}

// The screen is already granted and is not asked for. Accessibility was missing when this process
// first looked, so obtaining it by the prompt also calls for a restart.
TEST_F(PermissionsTest, ARequestThatObtainsAPermissionRestartsTheServer) {
  probeSays(R"({"screenRecording":true,"accessibility":false})");
  inProcess(true, false);
  desktop.permissions.grantAccessibilityOnRequest = true;
  EXPECT_EQ(request(), status(true, true, true));
  EXPECT_EQ(desktop.permissions.requests, std::vector<std::string>{"accessibility"});
  EXPECT_TRUE(state.exitAfterReply);
}

// The argument is compared whole and with its case, so a value added with "=" or capital letters
// do not select probe mode.
TEST(ProbeMode, IsChosenByTheArgumentInAnyPosition) {
  EXPECT_TRUE(isProbeMode({"zandrel-desk", "--probe-permissions"}));
  EXPECT_TRUE(isProbeMode({"zandrel-desk", "x", "y", "--probe-permissions", "z"}));
  EXPECT_FALSE(isProbeMode({"zandrel-desk"}));
  EXPECT_FALSE(isProbeMode({"zandrel-desk", "--probe-permissions=1", "--PROBE-PERMISSIONS"}));
}

// Probe mode reports only and must not prompt: the list of requests stays empty although the
// screen permission is missing.
TEST(ProbeMode, TheLineHoldsWhatThisProcessSees) {
  sim::SimDesktop desktop;
  desktop.permissions.trusted = true;
  EXPECT_EQ(probeLine(desktop.platform()), (Json{{"screenRecording", false}, {"accessibility", true}}));
  EXPECT_TRUE(desktop.permissions.requests.empty());
}

}  // namespace
}  // namespace zandrel
