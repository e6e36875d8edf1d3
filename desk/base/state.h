#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "desk/base/mapping.h"
#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/keys.h"

namespace zandrel {

// All process-wide state of the tool server, made once at start-up and touched only on the main
// thread. Tests make their own.
struct DeskState {
  // The one mapping between the last image and screen points; only a capture records a new one.
  ImageMapping mapping;

  // Mouse buttons and keys that a tool left pressed, until "release".
  std::set<std::string> heldButtons;
  std::set<Key> heldKeys;

  // Applications already asked to expose their accessibility tree.
  std::set<int32_t> axEnabledPids;

  // Accessibility roles listed in trees even without a name, and those that take typed text.
  std::set<std::string> interesting{
      "AXButton",   "AXTextField",    "AXTextArea",    "AXSearchField", "AXMenuItem", "AXMenuBarItem",
      "AXMenu",     "AXMenuBar",      "AXCheckBox",    "AXRadioButton", "AXPopUpButton", "AXComboBox",
      "AXLink",     "AXStaticText",   "AXRow",         "AXCell",        "AXTab",      "AXSlider",
      "AXImage",    "AXDisclosureTriangle", "AXIncrementor", "AXHeading"};
  std::set<std::string> typeable{"AXTextField", "AXTextArea", "AXSearchField", "AXComboBox"};

  // Numbered controls handed out to the bot.
  std::map<int64_t, Element> elements;
  int64_t nextElementId = 1;

  bool exitAfterReply = false;

  // The program's argument 0, to start a copy of itself when the platform cannot name its executable.
  std::string argument0;
};

}  // namespace zandrel
