/*
 * Checks the role names and the full description line against simulated controls. The describe
 * tests share a fixture with one 1366 x 768 display and one window; each node is put into that
 * window and described through the real platform interface. Until a capture is recorded in the
 * state, image coordinates equal screen points.
 */
#include "desk/windows/element_names.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

TEST(RoleNameTest, ShortNamesAndTheBarePrefix) {
  // The prefix is optional but case-sensitive: "Tab" is mapped like "AXTab", while "axbutton"
  // comes back untouched.
  const std::pair<const char*, const char*> cases[] = {
      {"AXTextField", "Edit"},     {"AXSearchField", "Edit"},    {"AXTextArea", "Document"},
      {"AXStaticText", "Text"},    {"AXHeading", "Text"},        {"AXPopUpButton", "ComboBox"},
      {"AXLink", "Hyperlink"},     {"AXRow", "ListItem"},        {"AXTab", "TabItem"},
      {"Tab", "TabItem"},          {"AXMenuButton", "MenuButton"}, {"axbutton", "axbutton"},
      {"AXButton", "Button"},      {"AX", ""},                   {"", ""},
  };
  for (const auto& [role, expected] : cases) EXPECT_EQ(roleName(role), expected) << role;
}

struct DescribeTest : testing::Test {
  DescribeTest() {
    desktop.displays.add({0, 0, 1366, 768});
    desktop.apps.add(10, "Mail");
    window = desktop.apps.openWindow(10, "Inbox", {0, 0, 800, 600});
  }
  std::string line(const sim::NodePtr& node) {
    window->add(node);
    return describe(state, desktop.platform(), sim::elementOf(node));
  }
  sim::SimDesktop desktop;
  DeskState state;
  sim::NodePtr window;
};

TEST_F(DescribeTest, NamesAndTheirFallbacks) {
  // The centre is 100 + 80/2 = 140 and 200 + 30/2 = 215, the point most rows expect.
  const Rect at{100, 200, 80, 30};
  std::string hundred(100, 'x');
  // A thumbs-up and a skin-tone modifier: two code points that count as one character. After 79
  // letters it is the 80th, so the cut must keep it whole and drop only the "b".
  std::string thumbs = "\U0001F44D\U0001F3FD";
  struct Case {
    sim::NodePtr node;
    std::string expected;
  };
  // A position without a size makes no frame, hence (0,0). A failed role still leaves the name,
  // and AXDescription and AXPlaceholderValue both win over AXHelp.
  const Case cases[] = {
      {sim::button("OK")->frame(at), "Button \"OK\" at (140,215)"},
      {sim::textBox("")->frame({400, 80, 24, 16}), "Edit at (412,88)"},
      {sim::button(hundred)->frame(at), "Button \"" + std::string(80, 'x') + "\u2026\" at (140,215)"},
      {sim::button(std::string(79, 'a') + thumbs + "b")->frame(at),
       "Button \"" + std::string(79, 'a') + thumbs + "\u2026\" at (140,215)"},
      {sim::button("two\nlines")->frame(at), "Button \"two lines\" at (140,215)"},
      {sim::button("OK")->set("AXPosition", Point{100, 200}), "Button \"OK\" at (0,0)"},
      {sim::button("OK")->frame(at)->fail("AXRole"), "Element \"OK\" at (140,215)"},
      {sim::staticText("Inbox (3)")->frame(at), "Text \"Inbox (3)\" at (140,215)"},
      {sim::node("AXHeading")->set("AXValue", "News")->frame(at), "Text \"News\" at (140,215)"},
      {sim::button("")->set("AXValue", "7")->frame(at), "Button at (140,215)"},
      {sim::button("")->set("AXDescription", "Close")->set("AXHelp", "Closes")->frame(at),
       "Button \"Close\" at (140,215)"},
      {sim::textBox("")->set("AXPlaceholderValue", "Search")->set("AXHelp", "Find")->frame(at),
       "Edit \"Search\" at (140,215)"},
      {sim::node("AXImage")->set("AXHelp", "Logo")->frame(at), "Image \"Logo\" at (140,215)"},
  };
  for (const Case& c : cases) EXPECT_EQ(line(c.node), c.expected);
}

// The centre follows the mapping of the latest image: here a capture of the whole display at half size.
TEST_F(DescribeTest, CentreIsInTheLatestImage) {
  // At scale 0.5 the frame becomes 50,100 with size 40 x 15, so the centre is 50 + 20 = 70 and 100
  // + 7 = 107.
  state.mapping.record({0, 0, 1366, 768}, {683, 384});
  EXPECT_EQ(line(sim::button("OK")->frame({100, 200, 80, 30})), "Button \"OK\" at (70,107)");
}

}  // namespace
}  // namespace zandrel
