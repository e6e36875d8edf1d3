#include "platform/linux/atspi/box_names.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace zandrel::linux::atspi {
namespace {

using sim::NodePtr;

struct BoxNamesTest : testing::Test {
  BoxNamesTest() {
    desktop.displays.add({0, 0, 1366, 768});
    desktop.apps.add(100, "Office");
    window = desktop.apps.openWindow(100, "Sheet", {0, 0, 1000, 700});
  }
  std::string nameOf(const NodePtr& box) { return borrowedBoxName(desktop.platform().accessibility, sim::elementOf(box)); }

  sim::SimDesktop desktop;
  NodePtr window;
};

TEST_F(BoxNamesTest, AnUnnamedBoxTakesItsLabelElseTheNearestNamedAncestorHoldingNoOtherBox) {
  NodePtr fontName = sim::textBox("");
  NodePtr fontCombo = sim::node("AXComboBox")->add(fontName);
  NodePtr fontSize = sim::textBox("");
  NodePtr labelled = sim::textBox("");
  NodePtr label = sim::staticText("Postal code");
  NodePtr twins = sim::node("AXGroup", "Range");
  NodePtr first = sim::textBox(""), second = sim::textBox("")->frame({10, 10, 100, 20});
  NodePtr deep = sim::textBox("");
  // Six wrappers deep, beside a collapsed combo box whose spare entry is not drawn.
  NodePtr spare = sim::node("AXComboBox")->add(sim::textBox("")->hide())->hide();
  window->add(sim::node("AXToolbar", "Formatting")
                  ->add(sim::node("AXGroup", "Font Name")->add(sim::nested(5, fontCombo))->add(spare))
                  ->add(sim::node("AXGroup", "Font Size")->add(sim::group({fontSize}))))
      ->add(sim::group({label, labelled}))
      ->add(twins->add(first)->add(second))
      ->add(sim::node("AXGroup", "Far")->add(sim::nested(8, deep)));
  labelled->set("AXTitleUIElement", sim::elementOf(label));

  // The combo box around the entry is on the way up, not another box; unnamed wrappers are passed.
  EXPECT_EQ(nameOf(fontName), "Font Name");
  EXPECT_EQ(nameOf(fontSize), "Font Size");
  // A label element names its box (its value is its text).
  EXPECT_EQ(nameOf(labelled), "Postal code");
  // A named container with two boxes names neither; the toolbar above them all is never reached.
  EXPECT_EQ(nameOf(first), "");
  // Further up than a few wrappers, and the window itself, give no name.
  EXPECT_EQ(nameOf(deep), "");
  NodePtr lone = sim::textBox("");
  window->add(lone);
  EXPECT_EQ(nameOf(lone), "");
}

}  // namespace
}  // namespace zandrel::linux::atspi
