#include "desk/controls/element_search.h"

#include "desk/controls/controls_test_scene.h"
#include "desk/windows/window_match.h"

namespace zandrel {
namespace {

using sim::button;
using sim::group;

constexpr const char* kNoMatch = "(no control matches \u2014 take a screenshot and look)";

struct ElementSearchTest : ControlsTest {
  ElementSearchTest() {
    // Message and Font sit one level deeper, inside the unnamed group, so they are reached after
    // the direct children. Hidden and Flat have names but cannot match: Flat is 300 wide and 0
    // high.
    mailWindow->add(button("Send")->frame({120, 110, 60, 20}))
        ->add(sim::searchField("Search")->frame({300, 110, 200, 20}))
        ->add(sim::textBox("To", "ann@example.org")->frame({120, 140, 300, 20}))
        ->add(group({sim::textArea("Message")->frame({120, 200, 700, 300}),
                     sim::node("AXComboBox", "Font")->frame({600, 110, 100, 20})}))
        ->add(sim::textBox("Hidden")->hide())
        ->add(sim::textBox("Flat")->frame({120, 600, 300, 0}));
  }
};

TEST_F(ElementSearchTest, QueriesAgainstTheMatchText) {
  const std::string send = "[1] Button \"Send\" at (150,120)";
  struct Case {
    Json args;
    std::string expected;
  };
  const Case cases[] = {
      {{{"query", "SEND"}}, send},
      {{{"query", "send   button"}}, send},  // name, empty identifier and value, role
      {{{"query", "send button"}}, kNoMatch},
      {{{"query", "ann@"}}, "[1] Edit \"To\" at (270,150)"},
      {{{"query", "search   edit"}}, "[1] Edit \"Search\" at (400,120)"},
      {{{"query", "inbox"}}, "[1] Window \"Inbox\" at (500,400)"},
      {{{"query", "flat"}}, kNoMatch},
      {{{"query", "hidden"}}, kNoMatch},
      {{{"text", "Send"}}, kNoMatch},
      {{{"text", "Send"}, {"query", "send"}}, send},
      {{{"query", "Send"}, {"name", "Mail"}}, send},
      {Json::object(), kNoMatch},
  };
  for (const Case& c : cases) {
    state = DeskState{};
    EXPECT_EQ(matches(c.args), c.expected) << c.args.dump();
  }
  EXPECT_EQ(run(findElementTool, {{"query", "x"}})["note"],
            "Use type_into {id, text, submit?} for text boxes and click_element {id} for buttons.");
}

// A lone "name" names the window too, so it must find one first.
TEST_F(ElementSearchTest, ANameAloneAlsoChoosesTheWindow) {
  std::string noWindow;
  try {
    findWindow(platform(), {{"name", "Send"}});
  } catch (const TargetError& error) {
    noWindow = error.message();
  }
  ASSERT_FALSE(noWindow.empty());
  EXPECT_EQ(failure(findElementTool, {{"name", "Send"}}), noWindow);
  mailWindow->add(button("Inbox rules")->frame({120, 500, 60, 20}));
  EXPECT_EQ(matches({{"name", "Inbox"}}), "[1] Window \"Inbox\" at (500,400)\n[2] Button \"Inbox rules\" at (150,510)");
}

TEST_F(ElementSearchTest, TypeableWithoutAQueryListsEveryVisibleTextBox) {
  EXPECT_EQ(matches({{"typeable", true}}),
            "[1] Edit \"Search\" at (400,120)\n[2] Edit \"To\" at (270,150)\n"
            "[3] Document \"Message\" at (470,350)\n[4] ComboBox \"Font\" at (650,120)");
  // The state is kept from the read above, so the id goes on at 5. "to" also occurs in "button",
  // so Send would be listed too if the string "true" did not switch the filter on.
  EXPECT_EQ(matches({{"typeable", "true"}, {"query", "to"}}), "[5] Edit \"To\" at (270,150)");
}

// Thirty matches: the fifteen at depth 1 come before those at depth 2, whatever their order among
// the children.
TEST_F(ElementSearchTest, TwentyFiveNearestInBreadthFirstOrder) {
  sim::NodePtr deep = group();
  for (int i = 0; i < 15; ++i) deep->add(button("Item deep " + std::to_string(i))->frame({100, 100, 10, 10}));
  notesWindow->add(deep);
  for (int i = 0; i < 15; ++i) notesWindow->add(button("Item near " + std::to_string(i))->frame({100, 100, 10, 10}));
  std::vector<Element> found = search(state, platform(), sim::elementOf(notesWindow), "item", false);
  ASSERT_EQ(found.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    // Indexes 0 to 14 are the near buttons and 15 to 24 are deep 0 to 9; the cap leaves out deep
    // 10 to 14.
    std::string expected = i < 15 ? "Item near " + std::to_string(i) : "Item deep " + std::to_string(i - 15);
    EXPECT_EQ(std::get<std::string>(sim::nodeOf(found[i])->attributes["AXTitle"]), expected);
  }
}

TEST(MatchTextTest, FourPartsLowerCased) {
  sim::SimDesktop desktop;
  desktop.apps.add(10, "Mail");
  sim::NodePtr window = desktop.apps.openWindow(10, "Inbox", {0, 0, 800, 600});
  // The name and value carry Ä and Ü, so lower-casing that handled only ASCII letters would fail
  // here.
  sim::NodePtr box = sim::textBox("Ä Name", "Ünïcode VALUE")->set("AXIdentifier", "nameField");
  window->add(box);
  EXPECT_EQ(matchText(desktop.platform(), sim::elementOf(box), "AXTextField"), "ä name namefield ünïcode value edit");
}

}  // namespace
}  // namespace zandrel
