#include "platform/linux/atspi/atspi_roles.h"

#include <gtest/gtest.h>

#include "platform/linux/atspi/atspi_calls.h"

namespace zandrel::linux::atspi {
namespace {

struct RoleCase {
  const char* what;
  RoleFacts facts;
  const char* expected;
};

RoleFacts facts(AtspiRole role) { return RoleFacts{.role = role}; }

TEST(AtspiRoles, MapsEveryKindOfControlTheLogicNames) {
  RoleFacts gtkEntry = facts(ATSPI_ROLE_TEXT);
  gtkEntry.singleLine = gtkEntry.editable = gtkEntry.editableText = true;
  RoleFacts textView = facts(ATSPI_ROLE_TEXT);
  textView.multiLine = textView.editable = textView.editableText = true;
  RoleFacts readOnlyText = facts(ATSPI_ROLE_TEXT);
  RoleFacts searchEntry = facts(ATSPI_ROLE_ENTRY);
  searchEntry.searchBox = true;
  RoleFacts editableSpin = facts(ATSPI_ROLE_SPIN_BUTTON);
  editableSpin.editableText = true;
  RoleFacts editableCombo = facts(ATSPI_ROLE_COMBO_BOX);
  editableCombo.hasEditableChild = true;
  RoleFacts menuInBar = facts(ATSPI_ROLE_MENU);
  menuInBar.parentIsMenuBar = true;
  RoleFacts expander = facts(ATSPI_ROLE_TOGGLE_BUTTON);
  expander.expandable = true;
  RoleFacts treeParent = facts(ATSPI_ROLE_TREE_ITEM);
  treeParent.expandable = true;
  RoleFacts editableDocument = facts(ATSPI_ROLE_DOCUMENT_TEXT);
  editableDocument.editable = true;

  const RoleCase cases[] = {
      {"push button", facts(ATSPI_ROLE_PUSH_BUTTON), "AXButton"},
      {"switch or menu button", facts(ATSPI_ROLE_TOGGLE_BUTTON), "AXButton"},
      {"expander", expander, "AXDisclosureTriangle"},
      {"entry", facts(ATSPI_ROLE_ENTRY), "AXTextField"},
      {"password", facts(ATSPI_ROLE_PASSWORD_TEXT), "AXTextField"},
      {"GTK entry reported as text", gtkEntry, "AXTextField"},
      {"text view", textView, "AXTextArea"},
      {"read-only text", readOnlyText, "AXStaticText"},
      {"search box", searchEntry, "AXSearchField"},
      {"editable document", editableDocument, "AXTextArea"},
      {"document", facts(ATSPI_ROLE_DOCUMENT_TEXT), "AXStaticText"},
      {"spin button with text", editableSpin, "AXTextField"},
      {"spin button without text", facts(ATSPI_ROLE_SPIN_BUTTON), "AXIncrementor"},
      {"editable combo box", editableCombo, "AXComboBox"},
      {"drop-down", facts(ATSPI_ROLE_COMBO_BOX), "AXPopUpButton"},
      {"check menu item", facts(ATSPI_ROLE_CHECK_MENU_ITEM), "AXMenuItem"},
      {"menu in a menu bar", menuInBar, "AXMenuBarItem"},
      {"submenu", facts(ATSPI_ROLE_MENU), "AXMenu"},
      {"menu bar", facts(ATSPI_ROLE_MENU_BAR), "AXMenuBar"},
      {"check box", facts(ATSPI_ROLE_CHECK_BOX), "AXCheckBox"},
      {"radio button", facts(ATSPI_ROLE_RADIO_BUTTON), "AXRadioButton"},
      {"link", facts(ATSPI_ROLE_LINK), "AXLink"},
      {"label", facts(ATSPI_ROLE_LABEL), "AXStaticText"},
      {"paragraph", facts(ATSPI_ROLE_PARAGRAPH), "AXStaticText"},
      {"list item", facts(ATSPI_ROLE_LIST_ITEM), "AXRow"},
      {"tree item with children", treeParent, "AXDisclosureTriangle"},
      {"table cell", facts(ATSPI_ROLE_TABLE_CELL), "AXCell"},
      {"page tab", facts(ATSPI_ROLE_PAGE_TAB), "AXTab"},
      {"dial", facts(ATSPI_ROLE_DIAL), "AXSlider"},
      {"icon", facts(ATSPI_ROLE_ICON), "AXImage"},
      {"heading", facts(ATSPI_ROLE_HEADING), "AXHeading"},
      {"dialog", facts(ATSPI_ROLE_DIALOG), "AXWindow"},
      {"panel", facts(ATSPI_ROLE_PANEL), "AXPanel"},
      {"layered pane", facts(ATSPI_ROLE_LAYERED_PANE), "AXLayeredPane"},
      {"scroll bar", facts(ATSPI_ROLE_SCROLL_BAR), "AXScrollBar"},
  };
  for (const RoleCase& c : cases) EXPECT_EQ(axRoleName(c.facts), c.expected) << c.what;
}

TEST(AtspiRoles, StateBitsAreReadAcrossBothWords) {
  std::vector<uint32_t> states{1u << ATSPI_STATE_FOCUSED, 1u << (ATSPI_STATE_CHECKABLE - 32)};
  EXPECT_TRUE(hasStateBit(states, ATSPI_STATE_FOCUSED));
  EXPECT_TRUE(hasStateBit(states, ATSPI_STATE_CHECKABLE));
  EXPECT_FALSE(hasStateBit(states, ATSPI_STATE_SHOWING));
  EXPECT_FALSE(hasStateBit({}, ATSPI_STATE_FOCUSED));
}

TEST(AtspiReadBack, DropsOnlyWhatToolkitsInsert) {
  struct {
    const char* reported;
    const char* typed;
  } cases[] = {
      {"Hi \xF0\x9F\x9A\x80\xEF\xBB\xBF ok", "Hi \xF0\x9F\x9A\x80 ok"},      // no-break space after an emoji
      {"a\xEF\xBF\xBC" "b", "ab"},                                             // an embedded object
      {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},  // left as it is
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutInsertedCharacters(c.reported), c.typed) << c.reported;
}

}  // namespace
}  // namespace zandrel::linux::atspi
