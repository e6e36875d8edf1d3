#include "platform/linux/atspi/atspi_roles.h"

#include <cctype>

namespace zandrel::linux::atspi {

namespace {

std::string camelCase(AtspiRole role) {
  gchar* name = atspi_role_get_name(role);
  std::string out = "AX";
  bool upper = true;
  for (const char* p = name ? name : "unknown"; *p; ++p) {
    char c = *p;
    if (c == ' ' || c == '_' || c == '-') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  g_free(name);
  return out;
}

std::string textRole(const RoleFacts& f) {
  if (f.searchBox) return "AXSearchField";
  if (f.role == ATSPI_ROLE_TEXT && f.multiLine && f.editableText) return "AXTextArea";
  if (f.role == ATSPI_ROLE_TEXT && !f.singleLine && !f.editable) return "AXStaticText";
  return "AXTextField";
}

}  // namespace

std::string axRoleName(const RoleFacts& f) {
  switch (f.role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
      return "AXButton";
    case ATSPI_ROLE_TOGGLE_BUTTON:
      return f.expandable ? "AXDisclosureTriangle" : "AXButton";
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_TEXT:
      return textRole(f);
    case ATSPI_ROLE_DOCUMENT_TEXT:
      return f.editable ? "AXTextArea" : "AXStaticText";
    case ATSPI_ROLE_SPIN_BUTTON:
      return f.editableText ? "AXTextField" : "AXIncrementor";
    case ATSPI_ROLE_COMBO_BOX:
      return f.hasEditableChild ? "AXComboBox" : "AXPopUpButton";
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
      return "AXMenuItem";
    case ATSPI_ROLE_MENU:
      return f.parentIsMenuBar ? "AXMenuBarItem" : "AXMenu";
    case ATSPI_ROLE_POPUP_MENU:
      return "AXMenu";
    case ATSPI_ROLE_MENU_BAR:
      return "AXMenuBar";
    case ATSPI_ROLE_CHECK_BOX:
      return "AXCheckBox";
    case ATSPI_ROLE_RADIO_BUTTON:
      return "AXRadioButton";
    case ATSPI_ROLE_LINK:
      return "AXLink";
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_PARAGRAPH:
      return "AXStaticText";
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_LIST_ITEM:
      return "AXRow";
    case ATSPI_ROLE_TREE_ITEM:
      return f.expandable ? "AXDisclosureTriangle" : "AXRow";
    case ATSPI_ROLE_TABLE_CELL:
      return "AXCell";
    case ATSPI_ROLE_PAGE_TAB:
      return "AXTab";
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_DIAL:
      return "AXSlider";
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
      return "AXImage";
    case ATSPI_ROLE_HEADING:
      return "AXHeading";
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_ALERT:
      return "AXWindow";
    case ATSPI_ROLE_APPLICATION:
      return "AXApplication";
    default:
      return camelCase(f.role);
  }
}

bool roleNeedsParent(AtspiRole role) { return role == ATSPI_ROLE_MENU; }

bool roleNeedsChildren(AtspiRole role) { return role == ATSPI_ROLE_COMBO_BOX; }

bool isWindowRole(AtspiRole role) {
  return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_WINDOW ||
         role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

bool isTextValueRole(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_HEADING:
    case ATSPI_ROLE_COMBO_BOX:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_TABLE_CELL:
    case ATSPI_ROLE_TERMINAL:
      return true;
    default:
      return false;
  }
}

bool isCheckedValueRole(AtspiRole role) {
  return role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_RADIO_BUTTON || role == ATSPI_ROLE_TOGGLE_BUTTON ||
         role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM;
}

}  // namespace zandrel::linux::atspi
