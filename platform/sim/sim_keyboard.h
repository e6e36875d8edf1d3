#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sim/sim_accessibility.h"
#include "platform/sim/sim_apps.h"
#include "platform/sim/sim_events.h"
#include "platform/sim/sim_windows.h"

namespace zandrel::sim {

// Where the simulated keyboard's characters go: into the control that has the keyboard focus in the
// front application (the enter key adds a line break to a text area; command-A selects the whole
// value, which the delete keys or the next character then replace), as on a real desktop. A
// button press raises the window under the pointer and brings its application to the front, as a
// click-to-focus window manager does. Focus
// thieves are scripted here: after the n-th typed character another application comes to the front
// or another control takes the focus, as when the user clicks elsewhere while a bot types.
class SimKeyboard {
public:
  SimKeyboard(SimEvents& events, SimApps& apps, SimAccessibility& accessibility, SimWindows& windows);
  SimKeyboard(const SimKeyboard&) = delete;
  SimKeyboard& operator=(const SimKeyboard&) = delete;

  // Runs the theft right after the n-th character (a typed character's or the enter key's key-up).
  void afterCharacters(int n, std::function<void()> theft);
  void stealFrontAfter(int n, int32_t pid);
  void stealFocusAfter(int n, NodePtr control);

  // Characters typed so far, enter keys included.
  int characters() const { return characters_; }

private:
  void received(const InputEvent& event);
  void clicked(const MouseEvent& event);
  // Select-all (command-A) and the delete keys act on the focused box; true when the key was one.
  bool editingKey(const KeyEvent& key);

  SimApps& apps_;
  SimAccessibility& accessibility_;
  SimWindows& windows_;
  int characters_ = 0;
  std::vector<std::pair<int, std::function<void()>>> thefts_;
};

}  // namespace zandrel::sim
