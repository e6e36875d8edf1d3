#pragma once

#include <string>

#include "platform/accessibility.h"

namespace zandrel::linux::atspi {

// Whether a role name (as the backend reports it) is one of the boxes text is typed into.
bool isTextBoxRole(const std::string& role);

// The name an unnamed text box borrows, read through the seam's attributes: the text of the label
// that labels it ("AXTitleUIElement"), else the name of its nearest named ancestor below the window
// when that ancestor holds no other text box (a toolbar's "Font Name" panel around its entry). ""
// when neither gives one.
std::string borrowedBoxName(Accessibility& accessibility, const Element& box);

}  // namespace zandrel::linux::atspi
