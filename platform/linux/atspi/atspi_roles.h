#pragma once

#include <atspi/atspi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel::linux::atspi {

// What decides an element's role name besides its AT-SPI role.
struct RoleFacts {
  AtspiRole role = ATSPI_ROLE_INVALID;
  bool singleLine = false;
  bool multiLine = false;
  bool editable = false;          // STATE_EDITABLE
  bool editableText = false;      // implements EditableText
  bool expandable = false;
  bool parentIsMenuBar = false;   // only asked for menus
  bool hasEditableChild = false;  // only asked for combo boxes
  bool searchBox = false;         // object attributes mark it as a search box
};

// The one table from AT-SPI roles to the role names the logic knows ("AXButton", "AXTextField", …).
// Roles without a counterpart become "AX" + the role's name in CamelCase ("AXPanel", "AXFiller").
std::string axRoleName(const RoleFacts& facts);

// Whether the role name depends on the parent or the children, which cost extra requests.
bool roleNeedsParent(AtspiRole role);
bool roleNeedsChildren(AtspiRole role);

// Whether a state set, as the words AT-SPI sends it in, holds the state.
inline bool hasStateBit(const std::vector<uint32_t>& states, AtspiStateType state) {
  size_t word = static_cast<size_t>(state) / 32;
  return word < states.size() && ((states[word] >> (static_cast<unsigned>(state) % 32)) & 1u);
}

// Top-level windows of an application.
bool isWindowRole(AtspiRole role);

// Roles whose text is their value (boxes and labels).
bool isTextValueRole(AtspiRole role);
// Roles whose value is whether they are checked.
bool isCheckedValueRole(AtspiRole role);

}  // namespace zandrel::linux::atspi
