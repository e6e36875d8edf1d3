#include "desk/input/keyboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/input/input_tools.h"
#include "desk/input/key_table.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;
using Lines = std::vector<std::string>;

struct KeyboardTest : testing::Test {
  // Only TargetError is caught, so an exception of another type fails the test by itself.
  std::string failure(const std::vector<std::string>& names) {
    try {
      press(state, desktop.platform(), names);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "(no error)";
  }
  Lines events() const { return desktop.events.transcript(); }

  sim::SimDesktop desktop;
  DeskState state;
};

TEST_F(KeyboardTest, TheTableNamesEveryKeyButTheRightHandModifiers) {
  EXPECT_EQ(keyNames().size(), 95u);
  std::set<Key> named;
  for (const auto& [name, key] : keyNames()) {
    EXPECT_EQ(name, lowercased(name));
    named.insert(key);
  }
  // The right-hand modifiers have keys but no names; Caps Lock is not a modifier.
  for (Key key : {Key::RightCommand, Key::RightShift, Key::RightOption, Key::RightControl}) {
    EXPECT_FALSE(named.count(key));
    named.insert(key);
  }
  EXPECT_EQ(named.size(), kKeyCount);
  std::vector<Key> modifiers;
  for (Key key : named) {
    if (isModifier(key)) modifiers.push_back(key);
  }
  EXPECT_THAT(modifiers, UnorderedElementsAreArray(modifierKeys()));
  EXPECT_FALSE(isModifier(Key::CapsLock));
}

TEST_F(KeyboardTest, KeyNamesAreTrimmedAndLowerCased) {
  struct Case {
    const char* name;
    Key key;
  };
  for (Case c : {Case{"Enter", Key::Enter}, Case{" tab ", Key::Tab}, Case{"ESC", Key::Escape}, Case{"A", Key::A},
                 Case{"\tdel\u00a0", Key::ForwardDelete}, Case{"`", Key::Grave}, Case{"\\", Key::Backslash},
                 Case{"PageDown", Key::PageDown}}) {
    EXPECT_EQ(keyNamed(c.name), c.key) << c.name;
  }
  for (const char* name : {"!", " F13 ", "enter\n", "cmd+c", ""}) {
    try {
      keyNamed(name);
      ADD_FAILURE() << name;
    } catch (const TargetError& error) {
      EXPECT_EQ(error.message(), std::string("Unknown key \"") + name + "\"");
    }
  }
}

TEST_F(KeyboardTest, ModifiersOfKeys) {
  EXPECT_EQ(modifiersOf({Key::Command, Key::Shift}), (Modifiers{Modifier::Command, Modifier::Shift}));
  EXPECT_EQ(modifiersOf({Key::RightCommand, Key::RightShift, Key::RightOption, Key::RightControl}),
            (Modifiers{Modifier::Command, Modifier::Shift, Modifier::Option, Modifier::Control}));
  EXPECT_EQ(modifiersOf({Key::Function}), Modifiers{Modifier::Function});
  EXPECT_EQ(modifiersOf({Key::CapsLock, Key::A, Key::Enter}), Modifiers{});
}

// The 8 ms lie between an ordinary key's press and its release: x goes up and y goes down both at
// 8, while a lone cmd goes down and up at 0. In {"c", "CMD"} the modifier still goes first, since
// press() sorts the keys into two groups before posting.
TEST_F(KeyboardTest, PressOrdersAndFlags) {
  struct Case {
    std::vector<std::string> names;
    Lines expected;
  };
  Case cases[] = {
      {{"cmd", "shift", "4"},
       {"0 key-down cmd", "0 key-down shift", "0 key-down 4 with cmd+shift", "8 key-up 4 with cmd+shift",
        "8 key-up shift", "8 key-up cmd"}},
      {{"cmd"}, {"0 key-down cmd", "0 key-up cmd"}},
      {{"x", "y"}, {"0 key-down x", "8 key-up x", "8 key-down y", "16 key-up y"}},
      {{"c", "CMD"}, {"0 key-down cmd", "0 key-down c with cmd", "8 key-up c with cmd", "8 key-up cmd"}},
      {{"capslock"}, {"0 key-down capslock", "8 key-up capslock"}},
      {{"fn", "f1"}, {"0 key-down fn", "0 key-down f1 with fn", "8 key-up f1 with fn", "8 key-up fn"}},
      {{"a", "a"}, {"0 key-down a", "8 key-up a", "8 key-down a", "16 key-up a"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    sim::SimDesktop scene;
    DeskState fresh;
    press(fresh, scene.platform(), c.names);
    EXPECT_EQ(scene.events.transcript(), c.expected) << testing::PrintToString(c.names);
    // The closing 40 ms pause follows the last event, so the transcript cannot show it; it happens
    // even for an empty list.
    EXPECT_EQ(scene.clock.sleeps().back(), 40);
    EXPECT_TRUE(fresh.heldKeys.empty());
  }
}

// cmd is valid and comes first, yet it is not pressed, because press() resolves the whole list
// before it posts anything.
TEST_F(KeyboardTest, AnUnknownNamePressesNothing) {
  EXPECT_EQ(failure({"cmd", "!"}), "Unknown key \"!\"");
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(desktop.clock.sleeps().empty());
}

TEST_F(KeyboardTest, AFailedKeyLeavesTheModifiersHeldUntilRelease) {
  // Refusing only the key-up of C makes press() throw after three key-downs, before the loop that
  // lets the modifiers go.
  desktop.events.refuseWhen([](const InputEvent& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    return k && k->key == Key::C && !k->down;
  });
  EXPECT_EQ(failure({"ctrl", "alt", "c"}), "Could not create a key event");
  // Control went down first but is listed second: heldKeys keeps its own order, not the order of
  // pressing.
  EXPECT_THAT(state.heldKeys, ElementsAre(Key::Option, Key::Control));
  state.heldButtons.insert("Right");
  release(state, desktop.platform());
  EXPECT_TRUE(state.heldKeys.empty());
  EXPECT_TRUE(state.heldButtons.empty());
}

// Nothing is recorded as held, yet nine modifiers and three buttons are released. The middle
// button is logged as "other".
TEST_F(KeyboardTest, ReleaseLetsGoOfEverythingAtThePointer) {
  desktop.events.setPointer({12, 34});
  release(state, desktop.platform());
  EXPECT_EQ(events(), (Lines{"0 key-up cmd", "0 key-up shift", "0 key-up option", "0 key-up ctrl", "0 key-up right-cmd",
                             "0 key-up right-shift", "0 key-up right-option", "0 key-up right-ctrl", "0 key-up fn",
                             "0 left-up 12,34", "0 right-up 12,34", "0 other-up 12,34"}));
  EXPECT_TRUE(desktop.clock.sleeps().empty());
}

TEST_F(KeyboardTest, ReleaseNeverFails) {
  desktop.events.refuseWhen([](const InputEvent&) { return true; });
  desktop.events.hidePointer();
  state.heldKeys = {Key::Command, Key::Function};
  EXPECT_EQ(releaseTool(state, desktop.platform(), Json::object()), (Json{{"ok", true}}));
  EXPECT_TRUE(state.heldKeys.empty());
}

TEST_F(KeyboardTest, LettingGoOfEverythingAlsoGivesTheKeyboardBack) {
  state.heldKeys = {Key::Shift};
  letGoOfEverything(state, desktop.platform());
  // Nine modifiers and three buttons make 12; giving the keyboard back is counted apart from the
  // event log.
  EXPECT_EQ(events().size(), 12u);
  EXPECT_TRUE(state.heldKeys.empty());
  EXPECT_EQ(desktop.events.keyboardRestores(), 1);
}

}  // namespace
}  // namespace zandrel
