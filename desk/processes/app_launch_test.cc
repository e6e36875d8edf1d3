#include "desk/processes/app_launch.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "desk/processes/app_tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using Args = std::vector<std::string>;

// A desktop whose opener is scripted per launch: each start of it runs for 100 ms and may make an
// application open a window some time later, on the virtual clock.
struct AppLaunchTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  Platform& platform = desktop.platform();
  std::vector<std::function<sim::SimProgram(const Args&)>> launches;  // one per start; then none
  std::vector<Args> commandLines;

  void SetUp() override {
    desktop.displays.add({0, 0, 1366, 768});
    desktop.processes.install(desktop.apps.openProgram, [this](const Args& arguments) {
      size_t index = commandLines.size();
      commandLines.push_back(arguments);
      return index < launches.size() ? launches[index](arguments) : sim::SimProgram{"", 0, 100};
    });
  }
  static sim::SimProgram accepted() { return {"", 0, 100}; }
  // This start makes the app (pid 50) open a window ms later.
  std::function<sim::SimProgram(const Args&)> opensWindowAfter(int64_t ms, Rect bounds = {100, 100, 600, 400}) {
    return [this, ms, bounds](const Args&) {
      desktop.clock.after(ms, [this, bounds] {
        if (!desktop.apps.find(50)) desktop.apps.add(50, "Calculator");
        desktop.apps.openWindow(50, "Calculator", bounds);
      });
      return accepted();
    };
  }
  static std::function<sim::SimProgram(const Args&)> rejects(std::string output) {
    return [output](const Args&) { return sim::SimProgram{output, 1, 100}; };
  }
  Json launch(const Json& args) { return launchAppTool(state, platform, args); }
  // The Calculator's window as the tools list it, written out field by field: on this 1366 x 768
  // display image pixels are screen points.
  static Json calculatorWindow(const Json& handle, Rect at) {
    return Json{{"handle", handle}, {"title", "Calculator"}, {"process", "Calculator"}, {"pid", 50},
                {"focused", true},  {"minimized", false},    {"x", at.x},              {"y", at.y},
                {"w", at.width},    {"h", at.height}};
  }
};

TEST_F(AppLaunchTest, ANewWindowIsReturnedOnceItsFrameHoldsStillWithoutANote) {
  launches = {opensWindowAfter(300)};
  Json reply = launch({{"name", "Calculator"}});
  ASSERT_TRUE(reply["window"].is_object());
  EXPECT_EQ(reply, (Json{{"launched", true}, {"app", "Calculator"},
                         {"window", calculatorWindow(reply["window"]["handle"], {100, 100, 600, 400})}}));
  // The opener's run (two 50 ms polls), the window found on the second 150 ms poll, one settle poll.
  EXPECT_EQ(desktop.clock.sleeps(), (std::vector<int64_t>{50, 50, 150, 150, 250}));
  EXPECT_EQ(commandLines, (std::vector<Args>{{"-a", "Calculator"}}));
}

TEST_F(AppLaunchTest, AWindowThatMovesWhileSettlingIsReportedWhereItEndedUp) {
  launches = {opensWindowAfter(300)};
  desktop.clock.after(500, [this] { desktop.windows.entries.front().bounds = Rect{300, 200, 640, 480}; });
  Json window = launch({{"app", "Calculator"}})["window"];
  EXPECT_EQ(window, calculatorWindow(window["handle"], {300, 200, 640, 480}));
  EXPECT_EQ(desktop.clock.nowMs(), 400 + 250 + 250);
}

TEST_F(AppLaunchTest, AWindowThatNeverHoldsStillIsReturnedAfterTwelveSettlePolls) {
  launches = {opensWindowAfter(0)};
  // A move every 200 ms puts at least one between any two polls 250 ms apart, so no two polls see
  // the same frame. The window is found at 250 ms and the twelfth settle poll falls at 3250 ms,
  // while moves are still due.
  for (int64_t at = 200; at < 5000; at += 200) {
    desktop.clock.after(at, [this, at] { desktop.windows.entries.front().bounds->x = static_cast<double>(at); });
  }
  ASSERT_TRUE(launch({{"name", "Calculator"}})["window"].is_object());
  EXPECT_EQ(std::count(desktop.clock.sleeps().begin(), desktop.clock.sleeps().end(), 250), 12);
}

TEST_F(AppLaunchTest, AnAppAlreadyOpenHasItsWindowBroughtForward) {
  desktop.apps.add(60, "Text Editor");
  desktop.apps.add(50, "Calculator");
  uint32_t calculator = desktop.apps.openWindow(50, "Calculator", {0, 0, 400, 300})->window;
  // The editor's window covers the calculator's, so the launch has something to bring forward. The
  // calculator's window was listed before the opener ran and never counts as new; it is found by
  // its owner only after the first 40 polls.
  desktop.apps.openWindow(60, "notes.txt", {0, 0, 800, 600});
  desktop.apps.setFront(60);
  Json reply = launch({{"name", "calculator"}});
  EXPECT_EQ(reply["note"], "It was already open; brought its window to the front.");
  EXPECT_EQ(reply["window"]["handle"], calculator);
  EXPECT_EQ(reply["window"]["focused"], true);
  EXPECT_EQ(desktop.apps.frontmostPid(), 50);
  // The open window is looked for before the second launch, so the opener runs just once.
  EXPECT_EQ(commandLines.size(), 1u);
}

TEST_F(AppLaunchTest, OnlyTargetsOfThreeOrMoreCharactersMatchInsideAnOwnersName) {
  struct Case {
    const char* target;
    const char* owner;
    bool alreadyOpen;
  };
  // "ca" occurs inside Calculator but is too short to count, "Go" equals its owner's squashed
  // name, and "cal" just reaches the three characters.
  const Case cases[] = {{"ca", "Calculator", false}, {"Go", "go", true}, {"cal", "Calculator", true}};
  for (const Case& c : cases) {
    // Each row gets its own desktop, so that a window from an earlier row cannot match.
    sim::SimDesktop scene;
    scene.displays.add({0, 0, 1366, 768});
    scene.processes.install(scene.apps.openProgram, sim::SimProgram{"", 0, 100});
    scene.apps.add(50, c.owner);
    scene.apps.openWindow(50, "main", {0, 0, 400, 300});
    LaunchOutcome outcome = launchApp(state, scene.platform(), c.target, "");
    EXPECT_EQ(outcome.note == std::string(kAlreadyOpenNote), c.alreadyOpen) << c.target;
  }
}

TEST_F(AppLaunchTest, AnAppRunningWithoutWindowsIsLaunchedAgainByNameAndItsWindowReturned) {
  // A URL's opener result is not looked at; only the second launch, by name, brings a window.
  launches = {rejects("not read"), opensWindowAfter(200)};
  // "--fresh" is not an existing file, so it travels behind "--args", and both starts carry it.
  // The second start opens its window after 200 ms, in time for the first poll that follows.
  Json reply = launch({{"name", "https://example.com/a"}, {"args", "--fresh"}});
  EXPECT_EQ(reply["note"], "It was running in the background; a second launch brought its window up.");
  EXPECT_TRUE(reply["window"].is_object());
  EXPECT_EQ(commandLines, (std::vector<Args>{{"https://example.com/a", "--args", "--fresh"},
                                             {"-a", "https://example.com/a", "--args", "--fresh"}}));
}

TEST_F(AppLaunchTest, NoWindowAfterBothWaitsGivesANullWindowAndTheNoWindowNote) {
  Json reply = launch({{"name", "Menu Clock"}});
  EXPECT_EQ(reply, (Json{{"launched", true}, {"app", "Menu Clock"}, {"window", nullptr},
                         {"note", "Started; no window after 10 s (big apps can take a while; some apps live in the menu "
                                  "bar). Take ONE screenshot in a few seconds; if there is still no window, tell the "
                                  "user — do not keep polling list_windows."}}));
  // 40 polls after the first launch and 26 after the second. Counting only the 150 ms sleeps
  // leaves out the 50 ms ones spent waiting for the opener.
  EXPECT_EQ(std::count(desktop.clock.sleeps().begin(), desktop.clock.sleeps().end(), kLaunchPollMs), 66);
  EXPECT_EQ(desktop.clock.nowMs(), 66 * 150 + 2 * 100);
}

TEST_F(AppLaunchTest, ANameTheOpenerDoesNotKnowIsFoundLooselyAndOpenedByItsPath) {
  // "vsc" matches only the initials of Visual Studio Code; Calculator scores 0.
  desktop.apps.installed = {{"Visual Studio Code", "/apps/code.desktop"}, {"Calculator", "/apps/calc.desktop"}};
  launches = {rejects("Unable to find application named 'vsc'"), opensWindowAfter(0)};
  // Spaces, quotes and shell characters must reach the application as one unchanged argument, in
  // the retry by path as well as in the first attempt.
  Json reply = launch({{"name", "vsc"}, {"args", "a b; $(rm x) \"q\""}});
  EXPECT_EQ(reply["app"], "Visual Studio Code");
  EXPECT_TRUE(reply["window"].is_object());
  EXPECT_EQ(commandLines, (std::vector<Args>{{"-a", "vsc", "--args", "a b; $(rm x) \"q\""},
                                             {"/apps/code.desktop", "--args", "a b; $(rm x) \"q\""}}));
}

TEST_F(AppLaunchTest, AnExistingPathIsOpenedAsAPathAndAnExistingFileExtraIsPassedAlone) {
  // Both files must exist: a missing target would be launched by name with "-a", and a missing
  // extra would be passed behind "--args".
  desktop.files.addFile("/home/me/notes.txt", "");
  desktop.files.addFile("/home/me/data file.csv", "");
  launches = {opensWindowAfter(0)};
  launch({{"name", "/home/me/notes.txt"}, {"args", "/home/me/data file.csv"}});
  EXPECT_EQ(commandLines, (std::vector<Args>{{"/home/me/notes.txt", "/home/me/data file.csv"}}));
}

TEST_F(AppLaunchTest, ErrorsCarryTheOpenersOwnExplanation) {
  desktop.apps.installed = {{"Visual Studio Code", "/apps/code.desktop"}};
  launches = {rejects("Unable to find application named 'spreadsheet'")};
  try {
    launch({{"name", "spreadsheet"}});
    FAIL();
  } catch (const TargetError& error) {
    EXPECT_EQ(error.message(), "Could not find an app named \"spreadsheet\" (Unable to find application named "
                               "'spreadsheet'). Use list_apps {installed: true} to see what is installed.");
  }
  // Clearing the record also restarts the script at its first entry.
  commandLines.clear();
  launches = {rejects("no"), rejects("The application 'Visual Studio Code' has no command line to start.")};
  try {
    launch({{"name", "vsc"}});
    FAIL();
  } catch (const TargetError& error) {
    EXPECT_EQ(error.message(), "Found \"Visual Studio Code\" but could not start it: The application 'Visual Studio "
                               "Code' has no command line to start.");
  }
  // Three opener runs of 100 ms make two sleeps each. A 150 ms sleep here would mean that a failed
  // launch had still waited for a window.
  EXPECT_EQ(desktop.clock.sleeps(), (std::vector<int64_t>{50, 50, 50, 50, 50, 50}));  // no wait after a failure
}

TEST_F(AppLaunchTest, AnOpenerThatCannotStartCountsAsARejectedLaunch) {
  // The fixture installed its program under the earlier path, so the start itself fails with
  // status -1. That counts like any non-zero status: the loose lookup runs, finds nothing
  // installed, and the launch throws.
  desktop.apps.openProgram = "/nowhere/open";
  EXPECT_THROW(launch({{"name", "Calculator"}}), TargetError);
}

TEST_F(AppLaunchTest, TheTargetComesFromNameThenApp) {
  EXPECT_EQ(launch({{"name", "One"}, {"app", "Two"}})["app"], "One");
  // A null "name" counts as absent and does not hide "app".
  EXPECT_EQ(launch({{"name", nullptr}, {"app", "Two"}})["app"], "Two");
  try {
    launch({{"args", "x"}});
    FAIL();
  } catch (const TargetError& error) {
    EXPECT_EQ(error.message(), "Missing \"app\"");
  }
}

TEST_F(AppLaunchTest, OnlyALowerCaseSchemeMakesAUrl) {
  struct Case {
    const char* target;
    LaunchMode mode;
  };
  // Digits, plus, dot and hyphen are allowed after the first letter only, and "://" must follow
  // directly, which "mailto:" lacks. Whatever fails this and is not an existing path is taken as a
  // name.
  const Case cases[] = {{"https://example.com", LaunchMode::url}, {"x-my.app+1://open", LaunchMode::url},
                        {"HTTPS://example.com", LaunchMode::name}, {"1http://x", LaunchMode::name},
                        {"mailto:someone@example.com", LaunchMode::name}, {"Calculator", LaunchMode::name}};
  for (const Case& c : cases) EXPECT_EQ(launchModeOf(platform, c.target), c.mode) << c.target;
}

}  // namespace
}  // namespace zandrel
