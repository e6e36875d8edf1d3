#include "desk/controls/expected_control.h"

#include "desk/controls/controls_test_scene.h"

namespace zandrel {
namespace {

constexpr const char* kReadAgain =
    ": the controls changed since they were read. Read them again (find_element or get_accessibility_tree) and "
    "retry.";

struct ExpectedControlTest : ControlsTest {
  ExpectedControlTest() {
    mailWindow->add(send)->add(to);
    tree();
  }
  sim::NodePtr send = sim::button("Send")->frame({120, 110, 60, 20});
  sim::NodePtr to = sim::textBox("To", "ann")->frame({120, 140, 300, 20});
};

TEST_F(ExpectedControlTest, EveryFormOfTheShownLineLetsTheToolAct) {
  const Json forms[] = {
      "[1] Button \"Send\" at (150,120)",
      "Button \"Send\" at (150,120) disabled",
      "  button \"SEND\" ",
      "Button Send",
      Json{{"role", "AXButton"}, {"name", "Send"}},
      Json{{"role", "Button"}, {"name", "send"}},
  };
  for (const Json& expect : forms) {
    EXPECT_EQ(run(clickElementTool, {{"id", idOf(send)}, {"expect", expect}}), (Json{{"ok", true}})) << expect;
  }
  EXPECT_EQ(send->presses, 6);
  // Without "expect" nothing is compared, as before.
  run(clickElementTool, {{"id", idOf(send)}});
  EXPECT_EQ(send->presses, 7);
}

// A tree read after the window gained a control numbers every control anew: the old id of Send
// now names the new control, and the tools refuse before acting on it.
TEST_F(ExpectedControlTest, ARenumberedTreeIsRefusedByEveryToolThatTakesAnId) {
  int64_t oldSend = idOf(send);
  sim::NodePtr discard = sim::button("Discard")->frame({20, 110, 60, 20});
  mailWindow->children.insert(mailWindow->children.begin(), discard);
  discard->parent = mailWindow;
  discard->pid = kMail;
  tree();
  ASSERT_EQ(idOf(discard), oldSend);
  int64_t start = desktop.clock.nowMs();
  std::string refusal =
      "Element " + std::to_string(oldSend) + " is now Button \"Discard\", not Button \"Send\"" + kReadAgain;
  EXPECT_EQ(failure(clickElementTool, {{"id", oldSend}, {"expect", "Button \"Send\""}}), refusal);
  EXPECT_EQ(failure(typeIntoTool, {{"id", oldSend}, {"expect", "Button \"Send\""}, {"text", "x"}}), refusal);
  EXPECT_EQ(failure(setValueTool, {{"id", oldSend}, {"expect", "Button \"Send\""}, {"value", "x"}}), refusal);
  EXPECT_EQ(discard->presses, 0);
  EXPECT_EQ(desktop.clock.nowMs(), start);
  EXPECT_TRUE(desktop.events.log().empty());
  EXPECT_EQ(valueOf(to), "ann");
}

TEST_F(ExpectedControlTest, AVanishedControlIsReportedGone) {
  int64_t id = idOf(to);
  desktop.apps.closeWindow(mailWindow->window);
  EXPECT_EQ(failure(setValueTool, {{"id", id}, {"expect", "Edit \"To\""}, {"value", "bob"}}),
            "Element " + std::to_string(id) + " is gone" + kReadAgain);
  EXPECT_EQ(valueOf(to), "ann");
}

}  // namespace
}  // namespace zandrel
