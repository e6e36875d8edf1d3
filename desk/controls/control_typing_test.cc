#include "desk/controls/control_typing.h"

#include "desk/controls/controls_test_scene.h"

namespace zandrel {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kHolds = "The box holds the text.";
constexpr const char* kUnread = "Could not read the box back; check with a screenshot before reporting.";

struct ControlTypingTest : ControlsTest {
  ControlTypingTest() {
    mailWindow->add(sim::button("Send")->frame({120, 80, 60, 20}))
        ->add(sim::group({search}))
        ->add(to)
        ->add(message)
        ->add(password);
    notesWindow->add(note);
    tree();
  }
  // The key events posted, without their times.
  Lines keys() {
    Lines out;
    for (const std::string& line : desktop.events.transcript()) {
      if (line.find(" key-") != std::string::npos) out.push_back(line.substr(line.find(' ') + 1));
    }
    return out;
  }
  Json typeInto(const sim::NodePtr& box, Json args) {
    args["id"] = idOf(box);
    return run(typeIntoTool, args);
  }

  sim::NodePtr search = sim::searchField("Search", "old")->frame({300, 110, 200, 20});
  sim::NodePtr to = sim::textBox("To", "Hello")->frame({120, 140, 100, 20});
  sim::NodePtr message = sim::textArea("Message")->frame({120, 200, 700, 300});
  sim::NodePtr password = sim::secureField("Password")->frame({120, 520, 300, 20});
  sim::NodePtr note = sim::textBox("Note")->frame({900, 150, 200, 20});
};

TEST_F(ControlTypingTest, FocusesClicksClearsTypesAndReadsBack) {
  Json result = typeInto(search, {{"text", "hi"}});
  EXPECT_EQ(result, (Json{{"ok", true},
                          {"target", "Edit \"Search\" at (400,120)"},
                          {"valueAfterTyping", "hi"},
                          {"verified", true},
                          {"submitted", false},
                          {"note", kHolds}}));
  // 60 ms front-wait, 80 ms for the focus, the click 60 points in, 80 ms, 40 ms after clearing, the
  // characters, then 150 ms before the read-back.
  EXPECT_EQ(desktop.events.transcript(),
            (Lines{"140 move 360,120", "170 left-down 360,120", "190 left-up 360,120", "310 text-down \"h\"",
                   "314 text-up \"h\"", "318 text-down \"i\"", "322 text-up \"i\""}));
  // The last event is at 322; the 4 ms pause after it and the 150 ms read-back delay give 476.
  EXPECT_EQ(desktop.clock.nowMs(), 476);
}

TEST_F(ControlTypingTest, NarrowBoxesAreClickedAtTheirCentre) {
  // The inset is the smaller of 60 and half the width: 100 wide gives 120 + 50 = 170, 120 wide
  // gives 180, and 121 wide stays at 180 because half of it is 60.5. The height of 21 puts y at
  // 140 + 10.5.
  const std::pair<Rect, std::string> cases[] = {
      {{120, 140, 100, 20}, "move 170,150"},
      {{120, 140, 120, 20}, "move 180,150"},
      {{120, 140, 121, 21}, "move 180,150.5"},
  };
  for (const auto& [frame, move] : cases) {
    to->frame(frame);
    desktop.events.clearLog();
    typeInto(to, {{"text", "x"}});
    ASSERT_FALSE(desktop.events.log().empty());
    // The move comes first in the log because raising the window and requesting the focus post no
    // input events.
    EXPECT_EQ(sim::describe(desktop.events.log().front().event), move);
  }
}

TEST_F(ControlTypingTest, ReadBackDecidesVerified) {
  // A box that reads but does not hold the text is read again for a second: the application may
  // still be taking the last keys.
  struct Case {
    sim::NodePtr box;
    Json args;
    Json value;
    bool verified;
    int64_t readBackMs;
  };
  const Case cases[] = {
      {to, {{"text", " world"}, {"clear", false}}, "Hello world", true, 150},
      {to, {{"text", "Hi"}, {"clear", "0"}}, "Hello worldHi", true, 150},
      {message, {{"text", "a\r\nb"}}, "a\nb", false, 150},
      {message, {{"text", "caf\u00e9 \u4e2d\u6587 \U0001F44D\U0001F3FD"}}, "caf\u00e9 \u4e2d\u6587 \U0001F44D\U0001F3FD", true,
       150},
      {password, {{"text", "secret"}}, nullptr, false, 150},
  };
  for (const Case& c : cases) {
    desktop.events.clearLog();
    Json result = typeInto(c.box, c.args);
    EXPECT_EQ(desktop.clock.nowMs() - desktop.events.log().back().timeMs, c.readBackMs + 4) << c.args.dump();
    EXPECT_EQ(result["valueAfterTyping"], c.value) << c.args.dump();
    EXPECT_EQ(result["verified"], c.verified) << c.args.dump();
    EXPECT_EQ(result["note"], c.verified ? kHolds : kUnread);
  }
  EXPECT_EQ(valueOf(password), "secret");
}

// Appending must not land where the click left the caret, near the start of the box.
TEST_F(ControlTypingTest, AppendingTypesAfterTheTextTheBoxHolds) {
  const std::string held = "Gr\u00fc\u00dfe aus Z\u00fcrich \u2014 \u6771\u4eac \U0001F680 \u2713";
  for (bool textInterface : {true, false}) {
    to->set("AXValue", held);
    to->caret = 7;  // after "Grüße", where a click 60 points in puts it
    if (!textInterface) to->settable.erase("AXSelectedTextRange");
    desktop.events.clearLog();
    Json result = typeInto(to, {{"text", " + m\u00e1s"}, {"clear", false}});
    EXPECT_EQ(valueOf(to), held + " + m\u00e1s") << textInterface;
    EXPECT_EQ(result["verified"], true);
    // Without a caret to set, the end-of-text key moves it, with the focus confirmed first.
    EXPECT_EQ(keys(), textInterface ? Lines{} : (Lines{"key-down cmd", "key-down end with cmd", "key-up end with cmd",
                                                        "key-up cmd"}));
  }
}

// The read-back waits only while the text is still arriving: the box shows what it held before
// followed by the start of the text.
TEST_F(ControlTypingTest, ReadBackWaitsOnlyForTextThatIsArriving) {
  struct Case {
    std::string held;       // what the box shows right after the last key
    std::string later;      // and 300 ms later
    int64_t readBackMs;
    bool verified;
  };
  const Case cases[] = {
      {"Hello wo", "Hello world", 350, true},     // lagging: waited for
      {"Hello", "Hello", 1150, false},            // nothing arrived yet: waited for up to a second
      {"Hello WORLD", "Hello world", 150, false}, // changed by the application: not waited for
  };
  const Case* current = nullptr;
  desktop.events.onPosted([&, this](const InputEvent& event) {
    auto* text = std::get_if<TextEvent>(&event);
    if (!text || text->down || text->text != "d") return;
    to->set("AXValue", current->held);
    desktop.clock.after(300, [&, this, later = current->later] { to->set("AXValue", later); });
  });
  for (const Case& c : cases) {
    current = &c;
    to->set("AXValue", "Hello");
    desktop.events.clearLog();
    Json result = typeInto(to, {{"text", " world"}, {"clear", false}});
    EXPECT_EQ(desktop.clock.nowMs() - desktop.events.log().back().timeMs, c.readBackMs + 4) << c.held;
    EXPECT_EQ(result["verified"], c.verified) << c.held;
  }
}

// A box that neither takes a value nor, here, reads back is cleared with select-all and forward
// delete, the focus confirmed before each.
TEST_F(ControlTypingTest, BoxesThatRefuseAValueAreClearedWithKeys) {
  to->lockValue();
  typeInto(to, {{"text", "new"}});
  EXPECT_EQ(valueOf(to), "new");
  EXPECT_EQ(keys(), (Lines{"key-down cmd", "key-down a with cmd", "key-up a with cmd", "key-up cmd", "key-down delete",
                           "key-up delete"}));

  to->set("AXValue", "abc");
  desktop.events.onPosted([this](const InputEvent& event) {
    auto* key = std::get_if<KeyEvent>(&event);
    if (key && key->key == Key::A && !key->down) desktop.apps.focus(search);
  });
  EXPECT_EQ(failure(typeIntoTool, {{"id", idOf(to)}, {"text", "x"}}),
            "Not typing: the keyboard focus is on Edit \"Search\" at (400,120), not the target box. Click the box "
            "(click_element) and retry.");
  EXPECT_EQ(valueOf(to), "abc");  // selected, never deleted
}

TEST_F(ControlTypingTest, WithoutAnIdTheFirstTextBoxOfTheWindowIsTaken) {
  EXPECT_EQ(run(typeIntoTool, {{"text", "x"}})["target"], "Edit \"To\" at (170,150)");  // depth 1 before depth 2
  EXPECT_EQ(run(typeIntoTool, {{"text", "y"}, {"query", "SEAR"}})["target"], "Edit \"Search\" at (400,120)");
  EXPECT_EQ(run(typeIntoTool, {{"text", "z"}, {"title", "Todo"}})["target"], "Edit \"Note\" at (1000,160)");
  EXPECT_EQ(failure(typeIntoTool, {{"text", "x"}, {"query", "Nowhere"}}),
            "No text box found matching \"Nowhere\". Take a screenshot or use find_element.");
  EXPECT_EQ(failure(typeIntoTool, {{"query", "search"}, {"title", "Inbox"}}), "Missing \"text\"");
  notesWindow->children.clear();
  EXPECT_EQ(failure(typeIntoTool, {{"text", "x"}, {"title", "Todo"}}),
            "No text box found. Take a screenshot or use find_element.");
}

TEST_F(ControlTypingTest, SubmitPressesEnterOnlyWithTheFocusStillThere) {
  Json result = typeInto(search, {{"text", "cats"}, {"submit", true}});
  EXPECT_EQ(result["submitted"], true);
  EXPECT_EQ(result["verified"], true);
  EXPECT_EQ(keys(), (Lines{"key-down enter", "key-up enter"}));

  desktop.events.clearLog();
  desktop.keyboard.stealFocusAfter(desktop.keyboard.characters() + 4, to);
  EXPECT_EQ(failure(typeIntoTool, {{"id", idOf(search)}, {"text", "dogs"}, {"submit", true}}),
            "Not typing: the keyboard focus is on Edit \"To\" at (170,150), not the target box. Click the box "
            "(click_element) and retry.");
  EXPECT_EQ(valueOf(search), "dogs");
  EXPECT_TRUE(keys().empty());
}

TEST_F(ControlTypingTest, RefusesWhenTheFocusIsElsewhere) {
  // Notes comes forward as soon as the box is clicked.
  desktop.events.onPosted([this](const InputEvent& event) {
    auto* mouse = std::get_if<MouseEvent>(&event);
    if (mouse && mouse->action == MouseAction::Up && mouse->at.y == 150) desktop.apps.setFront(kNotes);
  });
  EXPECT_EQ(failure(typeIntoTool, {{"id", idOf(to)}, {"text", "x"}}),
            "Not typing: Notes: Todo is in front instead of the target app. Bring it forward (focus_window) and retry.");

  desktop.apps.setFront(kMail);
  search->focusable = false;
  desktop.apps.focus(message);
  EXPECT_EQ(failure(typeIntoTool, {{"id", idOf(search)}, {"text", "x"}}),
            "Not typing: the keyboard focus is on Document \"Message\" at (470,350), not the target box. Click the "
            "box (click_element) and retry.");

  desktop.accessibility.focusReadsFail = true;
  EXPECT_EQ(failure(typeIntoTool, {{"id", idOf(search)}, {"text", "x"}}),
            "Not typing: could not confirm the keyboard focus is on the target box. Click the box (click_element) and "
            "retry.");
  EXPECT_EQ(valueOf(search), "old");
  EXPECT_EQ(desktop.events.typedText(), "");
}

TEST_F(ControlTypingTest, HiddenBoxesTakeNoFocusAndNoClick) {
  state.elements[50] = sim::elementOf(search->hide());
  desktop.apps.focus(message);
  EXPECT_EQ(failure(typeIntoTool, {{"id", 50}, {"text", "x"}}),
            "Not typing: the keyboard focus is on Document \"Message\" at (470,350), not the target box. Click the "
            "box (click_element) and retry.");
  EXPECT_TRUE(desktop.events.log().empty());
}

TEST_F(ControlTypingTest, AControlWhoseWindowClosed) {
  int64_t id = idOf(to);
  desktop.apps.closeWindow(mailWindow->window);
  EXPECT_EQ(failure(typeIntoTool, {{"id", id}, {"text", "x"}}),
            "Not typing: that control is gone (its window closed or changed). Read the controls again (find_element "
            "or get_accessibility_tree) and retry.");
  EXPECT_EQ(desktop.clock.nowMs(), 0);
  EXPECT_EQ(failure(setValueTool, {{"id", id}, {"value", "x"}}),
            "Could not bring that app to the front, so typing could go to the wrong window. Click on it first.");
  EXPECT_EQ(desktop.clock.nowMs(), 600);

  // The platform still names an owner, but that process is no longer running.
  state.elements[60] = std::make_shared<sim::SimElement>(note, 4242);
  EXPECT_EQ(failure(typeIntoTool, {{"id", 60}, {"text", "x"}}),
            "Not typing: that control is gone (its window closed or changed). Read the controls again (find_element "
            "or get_accessibility_tree) and retry.");
}

TEST_F(ControlTypingTest, SetValueWritesWhereAllowedAndTypesElsewhere) {
  EXPECT_EQ(run(setValueTool, {{"id", idOf(to)}, {"value", "Bob"}}), (Json{{"ok", true}, {"valueAfterTyping", "Bob"}}));
  EXPECT_TRUE(desktop.events.log().empty());
  EXPECT_EQ(desktop.clock.nowMs(), 60);

  struct Case {
    sim::NodePtr box;
    std::string after;
  };
  const Case typed[] = {{sim::NodePtr(to)->lockValue(), "Ann"}, {search->swallowValueWrites(), "Ann"}, {password, ""}};
  for (const Case& c : typed) {
    desktop.events.clearLog();
    EXPECT_EQ(run(setValueTool, {{"id", idOf(c.box)}, {"value", "Ann"}})["valueAfterTyping"], c.after);
    EXPECT_EQ(desktop.events.typedText(), "Ann");
  }
  EXPECT_EQ(valueOf(password), "Ann");
  EXPECT_EQ(failure(setValueTool, {{"id", idOf(to)}}), "Missing \"value\"");
}

TEST_F(ControlTypingTest, SetValueTypesOnlyIntoTextBoxesAndReadsBackTheWholeValue) {
  // A browser's box: the write answers true and changes nothing, and typed text arrives late.
  search->swallowValueWrites();
  desktop.events.onPosted([this](const InputEvent& event) {
    auto* text = std::get_if<TextEvent>(&event);
    if (!text || text->down || valueOf(search) != "Set \u2713") return;
    search->set("AXValue", "Se");
    desktop.clock.after(200, [this] { search->set("AXValue", "Set \u2713"); });
  });
  EXPECT_EQ(run(setValueTool, {{"id", idOf(search)}, {"value", "Set \u2713"}})["valueAfterTyping"], "Set \u2713");

  // A slider that brings the value back onto its steps is not typed into.
  sim::NodePtr volume = sim::node("AXSlider", "Volume")->set("AXValue", 5.0)->frame({600, 140, 100, 20});
  volume->settable = {"AXValue"};
  volume->swallowValueWrites();
  mailWindow->add(volume);
  tree();
  desktop.events.clearLog();
  EXPECT_EQ(run(setValueTool, {{"id", idOf(volume)}, {"value", "5.4"}})["valueAfterTyping"], "5");
  EXPECT_TRUE(desktop.events.log().empty());
}

}  // namespace
}  // namespace zandrel
