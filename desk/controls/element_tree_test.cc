#include "desk/controls/element_tree.h"

#include "desk/controls/controls_test_scene.h"

namespace zandrel {
namespace {

using sim::button;
using sim::group;
using sim::node;

struct ElementTreeTest : ControlsTest {};

TEST_F(ElementTreeTest, ListsNamedAndInterestingControlsBreadthFirst) {
  mailWindow->add(group({button("Send")->frame({120, 110, 60, 20}), sim::textBox("")->frame({200, 110, 200, 20})}))
      ->add(node("AXGroup", "Toolbar")->frame({100, 140, 800, 30}))
      ->add(sim::staticText("3 unread")->frame({100, 180, 100, 20}))
      ->add(node("AXCell")->frame({100, 200, 50, 10}))
      ->add(button("Archive")->frame({300, 180, 60, 20})->disable())
      ->add(node("AXUnknown")->frame({0, 0, 10, 10}))
      ->add(button("Flat")->frame({300, 180, 0, 20}))
      ->add(button("No size")->set("AXPosition", Point{300, 180}))
      ->add(button("Hidden")->frame({300, 180, 60, 20})->hide());
  Json result = run(getAccessibilityTreeTool, Json::object());
  EXPECT_EQ(result["window"], "Inbox");
  EXPECT_EQ(result["process"], "Mail");
  EXPECT_EQ(result["note"], "Coordinates are centers in the latest screenshot. Use click_element {id} or click {x,y}.");
  EXPECT_EQ(result["elements"],
            "[1] Group \"Toolbar\" at (500,155)\n"
            "[2] Text \"3 unread\" at (150,190)\n"
            "[3] Cell at (125,205)\n"
            "[4] Button \"Archive\" at (330,190) disabled\n"
            "[5] Button \"Send\" at (150,120)\n"
            "[6] Edit at (300,120)");
  EXPECT_EQ(state.elements.size(), 6u);
  EXPECT_EQ(state.nextElementId, 7);
}

// A busy browser page can answer that it has no children; it is asked again for up to a second.
TEST_F(ElementTreeTest, AWebPageThatAnswersNoChildrenIsAskedAgain) {
  sim::NodePtr page = node("AXWebArea", "Form")->frame({100, 150, 800, 500});
  mailWindow->add(group())->add(page);
  desktop.clock.after(300, [&] { page->add(button("Send now")->frame({120, 160, 80, 20})); });
  EXPECT_EQ(tree(), "[1] WebArea \"Form\" at (500,400)\n[2] Button \"Send now\" at (160,170)");
  EXPECT_EQ(desktop.clock.nowMs(), 400);  // two pauses; the empty group is not waited for

  page->children.clear();
  int64_t before = desktop.clock.nowMs();
  EXPECT_EQ(tree(), "[1] WebArea \"Form\" at (500,400)");
  EXPECT_EQ(desktop.clock.nowMs() - before, 1000);
}

TEST_F(ElementTreeTest, IdsRenumberOnEveryReadAndSearchesAddAfterThem) {
  sim::NodePtr send = button("Send")->frame({120, 110, 60, 20});
  mailWindow->add(sim::staticText("Draft")->frame({100, 200, 50, 20}))
      ->add(send)
      ->add(button("Send later")->frame({200, 110, 80, 20}));
  const std::string lines = "[1] Text \"Draft\" at (125,210)\n[2] Button \"Send\" at (150,120)\n"
                            "[3] Button \"Send later\" at (240,120)";
  EXPECT_EQ(tree(), lines);
  EXPECT_EQ(matches({{"query", "send"}}), "[4] Button \"Send\" at (150,120)\n[5] Button \"Send later\" at (240,120)");
  EXPECT_EQ(matches({{"query", "send"}}), "[6] Button \"Send\" at (150,120)\n[7] Button \"Send later\" at (240,120)");
  EXPECT_EQ(tree(), lines);
  EXPECT_EQ(idOf(send), 2);
  EXPECT_EQ(failure(clickElementTool, {{"id", 4}}),
            "Element 4 is not in the latest accessibility tree \u2014 read the tree again");
  EXPECT_EQ(send->presses, 0);
}

TEST_F(ElementTreeTest, LimitAndDepth) {
  for (int i = 0; i < 3; ++i) mailWindow->add(button("B" + std::to_string(i))->frame({100, 100, 10, 10}));
  EXPECT_EQ(tree({{"limit", 1}}), "[1] Button \"B0\" at (105,105)");
  EXPECT_EQ(tree({{"limit", "2"}}), "[1] Button \"B0\" at (105,105)\n[2] Button \"B1\" at (105,105)");
  for (const auto& [bad, message] : std::vector<std::pair<Json, std::string>>{
           {0, "\"limit\" must be a number from 1 to 5000 (got 0.0)"},
           {5001, "\"limit\" must be a number from 1 to 5000 (got 5001.0)"},
           {"many", "Missing \"limit\""}}) {
    EXPECT_EQ(failure(getAccessibilityTreeTool, {{"limit", bad}}), message);
  }
  EXPECT_EQ(state.elements.size(), 2u);  // a refused read leaves the registry as it was

  sim::NodePtr notes = desktop.apps.openWindow(kMail, "Deep", {100, 100, 800, 600});
  notes->add(sim::nested(13, button("At 14")->frame({100, 100, 10, 10})))
      ->add(sim::nested(14, button("At 15")->frame({100, 100, 10, 10})));
  EXPECT_EQ(tree({{"title", "Deep"}}), "[1] Button \"At 14\" at (105,105)");
}

TEST_F(ElementTreeTest, StopsAfterFourThousandVisits) {
  // The window is visit 1 and the groups are visits 2 to 3999, so "Last seen" is visit 4000 and
  // "Not seen" would be 4001. The unnamed groups give no lines, so the line limit plays no part.
  for (int i = 0; i < 3998; ++i) mailWindow->add(group());
  mailWindow->add(button("Last seen")->frame({100, 100, 10, 10}))->add(button("Not seen")->frame({100, 100, 10, 10}));
  EXPECT_EQ(tree(), "[1] Button \"Last seen\" at (105,105)");
}

TEST_F(ElementTreeTest, WindowsWithoutControlsAndUnknownIds) {
  EXPECT_EQ(tree(), "");
  desktop.apps.find(kMail)->accessible = false;
  EXPECT_EQ(failure(getAccessibilityTreeTool, Json::object()),
            "Could not read Mail's controls. macOS needs Accessibility permission for Zandrel Desktop: System "
            "Settings \u2192 Privacy & Security \u2192 Accessibility.");
  for (const auto& [args, message] : std::vector<std::pair<Json, std::string>>{
           {{{"id", 1}}, "Element 1 is not in the latest accessibility tree \u2014 read the tree again"},
           {Json::object(), "Missing \"id\""},
           {{{"id", 2000000}}, "\"id\" must be a number from -1000000 to 1000000 (got 2e+06)"}}) {
    EXPECT_EQ(failure(clickElementTool, args), message);
  }
}

}  // namespace
}  // namespace zandrel
