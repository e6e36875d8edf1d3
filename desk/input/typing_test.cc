#include "desk/input/typing.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "desk/base/tool_handler.h"
#include "desk/input/input_tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using Lines = std::vector<std::string>;

constexpr int32_t kMail = 100;
constexpr int32_t kNotes = 200;
constexpr int32_t kHost = 300;
// Thirty distinct characters, long enough for focus checks at 0, 12 and 24, and each position can
// be told from the text that arrived.
const std::string kThirty = "abcdefghijklmnopqrstuvwxyz0123";

// Mail in front with its message box focused; Notes and the host behind it.
struct TypingTest : testing::Test {
  TypingTest() {
    desktop.displays.add({0, 0, 1366, 768});
    desktop.apps.add(kNotes, "Notes");
    notesWindow = desktop.apps.openWindow(kNotes, "Todo", {500, 100, 300, 200});
    notesWindow->add(notesBox);
    desktop.apps.add(kHost, "Zandrel Desktop");
    desktop.apps.openWindow(kHost, "Chat", {0, 0, 400, 700});
    desktop.apps.add(kMail, "Mail");
    mailWindow = desktop.apps.openWindow(kMail, "Inbox", {100, 100, 400, 300});
    mailWindow->add(message)->add(search);
    desktop.apps.focus(message);
    desktop.apps.setFront(kMail);
  }
  Platform& platform() { return desktop.platform(); }
  std::string typeFailure(const std::string& text, int32_t pid, const Element& control = nullptr) {
    try {
      typeText(state, platform(), text, pid, control);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
  std::string toolFailure(ToolHandler tool, const Json& args) {
    try {
      tool(state, platform(), args);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
  std::string valueOf(const sim::NodePtr& box) { return std::get<std::string>(box->attributes["AXValue"]); }

  sim::SimDesktop desktop;
  DeskState state;
  sim::NodePtr mailWindow;
  sim::NodePtr notesWindow;
  sim::NodePtr message = sim::textArea("Message");
  // The centre of this frame is (110 + 100/2, 110 + 20/2) = (160,120), the point named in the
  // message about moved focus.
  sim::NodePtr search = sim::textBox("Search")->frame({110, 110, 100, 20});
  sim::NodePtr notesBox = sim::textBox("Note");
};

// The thumbs-up and its skin tone are two code points but one character, so they share one pair.
// Three characters with two events each and 4 ms after every event make 24 ms.
TEST_F(TypingTest, EachCharacterIsAKeyPairWithItsPauses) {
  typeText(state, platform(), "h\u00e9\U0001F44D\U0001F3FD", kMail, nullptr);
  EXPECT_EQ(desktop.events.transcript(),
            (Lines{"0 text-down \"h\"", "4 text-up \"h\"", "8 text-down \"\u00e9\"", "12 text-up \"\u00e9\"",
                   "16 text-down \"\U0001F44D\U0001F3FD\"", "20 text-up \"\U0001F44D\U0001F3FD\""}));
  EXPECT_EQ(desktop.clock.nowMs(), 24);
  EXPECT_EQ(valueOf(message), "h\u00e9\U0001F44D\U0001F3FD");
}

// Enter is a real key press with its own timing: down at 8, up at 16, and the next character only
// at 56. The final "\r" has no "\n" after it and goes out as text.
TEST_F(TypingTest, CarriageReturnLineFeedIsOneEnterKey) {
  typeText(state, platform(), "a\r\nb\nc\r", kMail, nullptr);
  EXPECT_EQ(desktop.events.transcript(),
            (Lines{"0 text-down \"a\"", "4 text-up \"a\"", "8 key-down enter", "16 key-up enter",
                   "56 text-down \"b\"", "60 text-up \"b\"", "64 key-down enter", "72 key-up enter",
                   "112 text-down \"c\"", "116 text-up \"c\"", "120 text-down \"\r\"", "124 text-up \"\r\""}));
  EXPECT_EQ(valueOf(message), "a\nb\nc\r");
}

// The pid is checked before the text is looked at, so even an empty text is refused with pid 0.
// With a valid pid an empty text succeeds and posts nothing.
TEST_F(TypingTest, NoAppInFrontRefusesEvenAnEmptyText) {
  for (const char* text : {"", "hello"}) {
    EXPECT_EQ(typeFailure(text, 0),
              "Not typing: no app has the keyboard focus right now. Bring the target to the front (focus_window) and "
              "retry.");
  }
  EXPECT_TRUE(desktop.events.log().empty());
  typeText(state, platform(), "", kMail, nullptr);
  EXPECT_TRUE(desktop.events.log().empty());
}

// The front application is checked before every character, the focused control before 0, 12 and 24.
TEST_F(TypingTest, FocusChecksComeEveryTwelveCharacters) {
  typeText(state, platform(), kThirty, kMail, nullptr);
  std::vector<int> checkedAt;
  int frontChecks = 0;
  for (const std::string& request : desktop.accessibility.log) {
    if (request == "AXFocusedApplication system-wide") ++frontChecks;
    // The front check of a character comes just before its focus check, so the number of front
    // checks minus one is the index of the character about to be typed.
    if (request == "AXFocusedUIElement system-wide") checkedAt.push_back(frontChecks - 1);
  }
  EXPECT_EQ(frontChecks, 30);
  EXPECT_EQ(checkedAt, (std::vector<int>{-1, 0, 12, 24}));  // -1: the control is read before typing starts
  EXPECT_EQ(valueOf(message), kThirty);
}

// The theft after five characters is seen by the check before index 5, so "f" is never sent and
// Notes receives nothing.
TEST_F(TypingTest, AnotherAppInFrontStopsTypingAtOnce) {
  desktop.keyboard.stealFrontAfter(5, kNotes);
  EXPECT_EQ(typeFailure(kThirty, kMail),
            "Stopped typing after 5 of 30 characters: the front window changed to Notes: Todo. Bring the target back "
            "to the front and check what was typed.");
  EXPECT_EQ(valueOf(message), "abcde");
  EXPECT_EQ(valueOf(notesBox), "");
  EXPECT_EQ(desktop.events.typedText(), "abcde");
}

// The focus moves after "abc", but the next check comes before index 12. The nine characters at
// indexes 3 to 11 therefore land in the search box, and the count in the message includes them.
TEST_F(TypingTest, AnotherControlTakingTheFocusIsCaughtAtTheNextCheck) {
  desktop.keyboard.stealFocusAfter(3, search);
  EXPECT_EQ(typeFailure(kThirty, kMail),
            "Stopped typing after 12 of 30 characters: the keyboard focus moved to a different control "
            "(Edit \"Search\" at (160,120)). Check what was typed.");
  EXPECT_EQ(valueOf(message), "abc");
  EXPECT_EQ(valueOf(search), "defghijkl");
}

// The area is passed as the expected control while the leaf inside it has the focus. Depth 7 is
// accepted; one more level puts the area out of reach, and the check at index 0 stops before
// anything is typed.
TEST_F(TypingTest, AFocusedChildOfTheControlCountsUpToEightLevels) {
  for (int depth : {7, 8}) {
    sim::NodePtr leaf = sim::textBox("Editor");
    sim::NodePtr area = sim::group({sim::nested(depth, leaf)});
    mailWindow->add(area);
    desktop.apps.focus(leaf);
    std::string outcome = typeFailure("xy", kMail, sim::elementOf(area));
    if (depth == 7) {
      EXPECT_EQ(outcome, "(no error)");  // the area is the leaf's eighth ancestor
    } else {
      // The first 56 characters end inside "focus", before the description of the control.
      EXPECT_EQ(outcome.substr(0, 56), "Stopped typing after 0 of 2 characters: the keyboard foc");
    }
  }
}

// The single focus read is the one before the loop. It finds no control, so the loop skips its
// focus checks, while the front check still stops after two characters.
TEST_F(TypingTest, WithoutAFocusedControlOnlyTheFrontAppIsWatched) {
  desktop.apps.find(kMail)->focused.reset();
  desktop.keyboard.stealFrontAfter(2, kNotes);
  EXPECT_EQ(typeFailure("abc", kMail).substr(0, 40), "Stopped typing after 2 of 3 characters: ");
  int focusReads = 0;
  for (const std::string& request : desktop.accessibility.log) focusReads += request == "AXFocusedUIElement system-wide";
  EXPECT_EQ(focusReads, 1);
}

// The failure comes from posting the event and not from a focus check, so the message has no
// "Stopped typing" count. The characters before it stay typed.
TEST_F(TypingTest, AKeyEventThatCannotBeMadeStopsTyping) {
  desktop.events.refuseWhen([](const InputEvent& e) {
    const auto* typed = std::get_if<TextEvent>(&e);
    return typed && typed->text == "c";
  });
  EXPECT_EQ(typeFailure("abcd", kMail), "Could not create a key event");
  EXPECT_EQ(desktop.events.typedText(), "ab");
}

// Without a window Mail keeps its name and gets an empty title; the fallback text appears once
// Mail itself has quit.
TEST_F(TypingTest, FrontLabel) {
  EXPECT_EQ(frontLabel(platform()), "Mail: Inbox");
  desktop.apps.closeWindow(mailWindow->window);
  desktop.apps.closeWindow(notesWindow->window);
  desktop.apps.quit(kHost);
  EXPECT_EQ(frontLabel(platform()), "Mail: ");
  desktop.apps.quit(kMail);
  EXPECT_EQ(frontLabel(platform()), "(unknown window)");
}

TEST_F(TypingTest, GuardPid) {
  const std::string refusal =
      "Not typing: Zandrel Desktop's own window is in front. Use type_into (it focuses the right app) or "
      "focus_window first.";
  desktop.apps.setFront(kHost);
  struct Case {
    Json guardPid;
    bool refuses;
  };
  for (const Case& c : {Case{kHost, true}, Case{std::to_string(kHost), true}, Case{300.4, true}, Case{kMail, false},
                        Case{-5, false}, Case{"abc", false}, Case{2147483648.0, false}, Case{nullptr, false},
                        Case{0, false}}) {
    EXPECT_EQ(toolFailure(pressKeyTool, {{"guardPid", c.guardPid}, {"key", "a"}}), c.refuses ? refusal : "(no error)")
        << c.guardPid;
  }
  // The guard runs before the tools read their own arguments.
  desktop.events.clearLog();
  EXPECT_EQ(toolFailure(typeTextTool, {{"guardPid", kHost}}), refusal);
  EXPECT_EQ(toolFailure(pressKeyTool, {{"guardPid", kHost}}), refusal);
  EXPECT_EQ(toolFailure(hotkeyTool, {{"guardPid", kHost}, {"keys", "cmd+v"}}), refusal);
  EXPECT_TRUE(desktop.events.log().empty());
  EXPECT_EQ(toolFailure(typeTextTool, {{"guardPid", kMail}}), "Missing \"text\"");
}

TEST_F(TypingTest, TypeTextToolTypesIntoTheFrontApp) {
  EXPECT_EQ(typeTextTool(state, platform(), {{"text", "Hi"}, {"guardPid", kHost}}), (Json{{"ok", true}}));
  EXPECT_EQ(valueOf(message), "Hi");
}

TEST_F(TypingTest, KeyToolsTakeNamesAsSent) {
  hotkeyTool(state, platform(), {{"keys", "cmd+c"}});
  Lines asString = desktop.events.transcript();
  desktop.events.clearLog();
  hotkeyTool(state, platform(), {{"keys", {"cmd", "c"}}});
  EXPECT_EQ(desktop.events.transcript().size(), asString.size());
  EXPECT_EQ(desktop.events.log().front().event, (InputEvent{KeyEvent{Key::Command, true, {}}}));
  EXPECT_EQ(toolFailure(pressKeyTool, {{"key", "cmd+c"}}), "Unknown key \"cmd+c\"");
  EXPECT_EQ(toolFailure(pressKeyTool, Json::object()), "Missing \"key\"");
  EXPECT_EQ(toolFailure(hotkeyTool, Json::object()), "Missing \"keys\"");
}

}  // namespace
}  // namespace zandrel
