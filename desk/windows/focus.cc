/*
 * Finds the application and control with the keyboard focus, and tells whether one element lies
 * inside another by climbing parent links. Nothing is cached, so an answer holds only for the
 * moment of the call.
 */
#include "desk/windows/focus.h"

namespace zandrel {

int32_t frontPid(Platform& platform) {
  AxValue app = platform.accessibility.focusedApplication();
  // A failed read, a null element and a pid of 0 or less all fall through to the workspace's
  // answer.
  if (auto* element = std::get_if<Element>(&app); element && *element) {
    int32_t pid = platform.accessibility.pidOf(*element);
    if (pid > 0) return pid;
  }
  return platform.workspace.frontmostPid();
}

Element focusedControl(Platform& platform) {
  AxValue focused = platform.accessibility.focusedElement();
  if (auto* element = std::get_if<Element>(&focused)) return *element;
  return nullptr;
}

bool sameControl(const Element& a, const Element& b) { return sameElement(a, b); }

bool isInside(Platform& platform, const Element& element, const Element& container) {
  Element current = element;
  // The bound also ends the climb if parent links form a loop.
  for (int level = 0; level < kInsideDepth && current; ++level) {
    AxValue parent = platform.accessibility.read(current, "AXParent");
    auto* next = std::get_if<Element>(&parent);
    if (!next || !*next) return false;
    if (sameElement(*next, container)) return true;
    current = *next;
  }
  return false;
}

}  // namespace zandrel
