#include "desk/input/keyboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/server/tools.h"
#include "desk/input/key_table.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

struct KeyboardTest : testing::Test {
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

TEST_F(KeyboardTest, TheTableHasEveryNameOnce) {
  EXPECT_EQ(keyCodes().size(), 95u);
  for (const auto& [name, code] : keyCodes()) EXPECT_EQ(name, lowercased(name));
  EXPECT_THAT(modifierCodes(), ElementsAre(54, 55, 56, 58, 59, 60, 61, 62, 63));
}

TEST_F(KeyboardTest, KeyNamesAreTrimmedAndLowerCased) {
  struct Case {
    const char* name;
    uint16_t code;
  };
  for (Case c : {Case{"Enter", 36}, Case{" tab ", 48}, Case{"ESC", 53}, Case{"A", 0}, Case{"\tdel\u00a0", 117},
                 Case{"`", 50}, Case{"\\", 42}, Case{"PageDown", 121}}) {
    EXPECT_EQ(keyCode(c.name), c.code) << c.name;
  }
  for (const char* name : {"!", " F13 ", "enter\n", "cmd+c", ""}) {
    try {
      keyCode(name);
      ADD_FAILURE() << name;
    } catch (const TargetError& error) {
      EXPECT_EQ(error.message(), std::string("Unknown key \"") + name + "\"");
    }
  }
}

TEST_F(KeyboardTest, FlagsOfModifiers) {
  EXPECT_EQ(flagsFor({55, 56}), 0x120000u);
  EXPECT_EQ(flagsFor({54, 60, 61, 62}), 0x1e0000u);
  EXPECT_EQ(flagsFor({63}), 0x800000u);
  EXPECT_EQ(flagsFor({57, 0, 36}), 0u);
}

TEST_F(KeyboardTest, PressOrdersAndFlags) {
  struct Case {
    std::vector<std::string> names;
    Lines expected;
  };
  Case cases[] = {
      {{"cmd", "shift", "4"},
       {"0 key-down 55 flags 0", "0 key-down 56 flags 0", "0 key-down 21 flags 0x120000", "8 key-up 21 flags 0x120000",
        "8 key-up 56 flags 0", "8 key-up 55 flags 0"}},
      {{"cmd"}, {"0 key-down 55 flags 0", "0 key-up 55 flags 0"}},
      {{"x", "y"}, {"0 key-down 7 flags 0", "8 key-up 7 flags 0", "8 key-down 16 flags 0", "16 key-up 16 flags 0"}},
      {{"c", "CMD"}, {"0 key-down 55 flags 0", "0 key-down 8 flags 0x100000", "8 key-up 8 flags 0x100000",
                      "8 key-up 55 flags 0"}},
      {{"capslock"}, {"0 key-down 57 flags 0", "8 key-up 57 flags 0"}},
      {{"fn", "f1"}, {"0 key-down 63 flags 0", "0 key-down 122 flags 0x800000", "8 key-up 122 flags 0x800000",
                      "8 key-up 63 flags 0"}},
      {{"a", "a"}, {"0 key-down 0 flags 0", "8 key-up 0 flags 0", "8 key-down 0 flags 0", "16 key-up 0 flags 0"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    sim::SimDesktop scene;
    DeskState fresh;
    press(fresh, scene.platform(), c.names);
    EXPECT_EQ(scene.events.transcript(), c.expected) << testing::PrintToString(c.names);
    EXPECT_EQ(scene.clock.sleeps().back(), 40);
    EXPECT_TRUE(fresh.heldKeys.empty());
  }
}

TEST_F(KeyboardTest, AnUnknownNamePressesNothing) {
  EXPECT_EQ(failure({"cmd", "!"}), "Unknown key \"!\"");
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(desktop.clock.sleeps().empty());
}

TEST_F(KeyboardTest, AFailedKeyLeavesTheModifiersHeldUntilRelease) {
  desktop.events.refuseWhen([](const InputEvent& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    return k && k->code == 8 && !k->down;
  });
  EXPECT_EQ(failure({"ctrl", "alt", "c"}), "Could not create a key event");
  EXPECT_THAT(state.heldKeys, ElementsAre(58, 59));
  state.heldButtons.insert("Right");
  release(state, desktop.platform());
  EXPECT_TRUE(state.heldKeys.empty());
  EXPECT_TRUE(state.heldButtons.empty());
}

TEST_F(KeyboardTest, ReleaseLetsGoOfEverythingAtThePointer) {
  desktop.events.setPointer({12, 34});
  release(state, desktop.platform());
  EXPECT_EQ(events(), (Lines{"0 key-up 55 flags 0", "0 key-up 56 flags 0", "0 key-up 58 flags 0", "0 key-up 59 flags 0",
                             "0 key-up 54 flags 0", "0 key-up 60 flags 0", "0 key-up 61 flags 0", "0 key-up 62 flags 0",
                             "0 key-up 63 flags 0", "0 left-up b0 12,34", "0 right-up b1 12,34",
                             "0 other-up b2 12,34"}));
  EXPECT_TRUE(desktop.clock.sleeps().empty());
}

TEST_F(KeyboardTest, ReleaseNeverFails) {
  desktop.events.refuseWhen([](const InputEvent&) { return true; });
  desktop.events.hidePointer();
  state.heldKeys = {55, 63};
  EXPECT_EQ(dispatch(state, desktop.platform(), "release", Json::object()), (Json{{"ok", true}}));
  EXPECT_TRUE(state.heldKeys.empty());
}

}  // namespace
}  // namespace zandrel
