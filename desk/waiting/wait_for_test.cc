#include "desk/waiting/wait_for.h"

#include "desk/controls/controls_test_scene.h"
#include "desk/waiting/wait_tools.h"
#include "desk/screen/png.h"

namespace zandrel {
namespace {

struct WaitForTest : ControlsTest {
  Json wait(Json args) { return run(waitForTool, args); }
  static Json met(int64_t afterMs, Json matched = Json::object()) {
    Json result{{"met", true}, {"afterMs", afterMs}};
    result.update(matched);
    return result;
  }
  static Json timedOut(int64_t afterMs, Json details = Json::object()) {
    Json result{{"met", false}, {"afterMs", afterMs}};
    result.update(details);
    return result;
  }
};

// Polls follow the platform clock: windows every 150 ms, so a window that opens at 1000 ms is
// seen by the poll at 1050 ms.
TEST_F(WaitForTest, WindowsAppearAndGoOnTheClock) {
  desktop.clock.after(1000, [&] { desktop.apps.openWindow(kNotes, "Report", {300, 200, 400, 300}); });
  Json result = wait({{"condition", "window"}, {"title", "report"}});
  EXPECT_EQ(result["met"], true);
  EXPECT_EQ(result["afterMs"], 1050);
  EXPECT_EQ(result["window"]["title"], "Report");
  EXPECT_EQ(result["window"]["focused"], false);

  int64_t start = desktop.clock.nowMs();
  desktop.clock.after(500, [&] { desktop.apps.closeWindow(notesWindow->window); });
  EXPECT_EQ(wait({{"condition", "window"}, {"title", "Todo"}, {"gone", true}}), met(600));
  EXPECT_EQ(wait({{"condition", "window"}, {"title", "Todo"}, {"timeout", 400}}), timedOut(400));
  EXPECT_EQ(desktop.clock.nowMs(), start + 1000);
}

TEST_F(WaitForTest, AnElementThatAppearsIsRegisteredLikeAFoundOne) {
  tree();
  sim::NodePtr send = sim::button("Send")->frame({120, 110, 60, 20});
  desktop.clock.after(700, [&] { mailWindow->add(send); });
  EXPECT_EQ(wait({{"condition", "element"}, {"title", "Inbox"}, {"query", "send"}}),
            met(750, {{"matches", "[1] Button \"Send\" at (150,120)"}}));
  EXPECT_EQ(idOf(send), 1);
  EXPECT_EQ(run(clickElementTool, {{"id", 1}, {"expect", "Button \"Send\""}}), (Json{{"ok", true}}));

  desktop.clock.after(100, [&] { std::erase(mailWindow->children, send); });
  EXPECT_EQ(wait({{"condition", "element"}, {"query", "send"}, {"gone", true}})["met"], true);
  EXPECT_EQ(wait({{"condition", "element"}, {"query", "send"}, {"timeout", 300}}), timedOut(300));
  // A window that never opens is said as the search says it.
  EXPECT_EQ(wait({{"condition", "element"}, {"title", "Drafts"}, {"query", "send"}, {"timeout", 0}})["note"],
            "No open window matches \"Drafts\". Open windows: Mail: Inbox, Notes: Todo");
}

TEST_F(WaitForTest, FocusMovesToTheNamedApplication) {
  desktop.clock.after(300, [&] { desktop.apps.setFront(kNotes); });
  Json result = wait({{"condition", "focus"}, {"app", "notes"}});
  EXPECT_EQ(result["afterMs"], 300);
  EXPECT_EQ(result["window"]["title"], "Todo");
  desktop.clock.after(100, [&] { desktop.apps.setFront(kMail); });
  EXPECT_EQ(wait({{"condition", "focus"}, {"app", "notes"}, {"gone", true}}), met(120));
  EXPECT_EQ(wait({{"condition", "focus"}, {"handle", notesWindow->window}, {"timeout", 100}}), timedOut(100));
}

TEST_F(WaitForTest, TextDrawnLateIsFoundByOcrOfAFreshPicture) {
  Rect screen{0, 0, 1366, 768};
  auto pictureBytes = [&] {
    std::optional<std::vector<uint8_t>> bytes = png(*desktop.capture.region(screen));
    return std::string(bytes->begin(), bytes->end());
  };
  desktop.recognizer.describe(pictureBytes(), {1366, 768, {}});
  desktop.capture.paint({1000, 600, 200, 40}, 0xffffff);
  desktop.recognizer.describe(pictureBytes(), {1366, 768, {{"Build passed", {0.45, 0.475, 0.1, 0.05}, {}}}});
  desktop.capture.paint({1000, 600, 200, 40}, sim::SimCapture::kDesktopColour);

  desktop.clock.after(600, [&] { desktop.capture.paint({1000, 600, 200, 40}, 0xffffff); });
  EXPECT_EQ(wait({{"condition", "text"}, {"text", "BUILD PASSED"}}),
            met(750, {{"text", "Build passed"}, {"x", 683}, {"y", 384}}));
  desktop.clock.after(100, [&] { desktop.capture.paint({1000, 600, 200, 40}, sim::SimCapture::kDesktopColour); });
  EXPECT_EQ(wait({{"condition", "text"}, {"text", "passed"}, {"gone", true}}), met(250));
  EXPECT_EQ(wait({{"condition", "text"}, {"text", "passed"}, {"timeout", 500}}), timedOut(500));
  // Every picture was read once and deleted.
  EXPECT_EQ(desktop.recognizer.reads().size(), 9u);
  EXPECT_EQ(desktop.files.list(desktop.files.temporaryDirectory()).value_or(std::vector<std::string>{"?"}).size(), 0u);
}

// A caret that blinks for ever is no change; a spinner is, until it stops.
TEST_F(WaitForTest, SettledIgnoresABlinkingCaretButNotASpinner) {
  auto blinking = [&](Point) { return (desktop.clock.nowMs() / 500) % 2 ? 0x000000u : 0xffffffu; };
  desktop.capture.paint({1000, 500, 2, 16}, blinking);
  EXPECT_EQ(wait({{"condition", "settled"}}), met(330, {{"stillMs", 330}}));

  int64_t stops = desktop.clock.nowMs() + 1000;
  auto spinning = [&](Point) { return std::min(desktop.clock.nowMs(), stops) / 100 % 2 ? 0x202020u : 0xf0f0f0u; };
  desktop.capture.paint({1100, 600, 16, 16}, spinning);
  Json result = wait({{"condition", "settled"}, {"quietMs", 200}});
  EXPECT_EQ(result["met"], true);
  EXPECT_GE(result["afterMs"].get<int64_t>(), 1200);
  EXPECT_LE(result["afterMs"].get<int64_t>(), 1300);

  stops += 100000;
  EXPECT_EQ(wait({{"condition", "settled"}, {"x", 1090}, {"y", 590}, {"w", 40}, {"h", 40}, {"timeout", 1000}}),
            timedOut(1000, {{"lastChange", {{"x", 1100}, {"y", 600}, {"w", 16}, {"h", 16}}}}));
}

TEST_F(WaitForTest, ArgumentsAreReadBeforeWaiting) {
  const std::pair<Json, std::string> cases[] = {
      {Json::object(), "Missing \"condition\""},
      {{{"condition", "sound"}}, "Unknown condition \"sound\": wait for \"window\", \"element\", \"text\", "
                                 "\"focus\" or \"settled\""},
      {{{"condition", "window"}}, "Say which window: \"title\", \"name\", \"app\" or \"handle\""},
      {{{"condition", "window"}, {"handle", -1}}, "\"handle\" must be a number from 0 to 4294967295 (got -1.0)"},
      {{{"condition", "element"}}, "Missing \"query\""},
      {{{"condition", "text"}}, "Missing \"text\""},
      {{{"condition", "settled"}, {"timeout", 30001}}, "\"timeout\" must be a number from 0 to 30000 (got 30001.0)"},
      {{{"condition", "settled"}, {"x", 10}}, "Missing \"y\""},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(failure(waitForTool, args), message) << args.dump();
  EXPECT_EQ(desktop.clock.nowMs(), 0);
}

}  // namespace
}  // namespace zandrel
