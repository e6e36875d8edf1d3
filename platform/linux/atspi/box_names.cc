#include "platform/linux/atspi/box_names.h"

#include <deque>
#include <vector>

namespace zandrel::linux::atspi {

namespace {

// How far up a box looks for a named ancestor: toolkits wrap a box in unnamed containers (fillers,
// panels, a combo box) inside the panel that carries the name; an office suite's toolbar box sits
// six below its named panel.
constexpr int kMaxAncestors = 8;
// How many elements of a named ancestor are looked through for another box; an ancestor larger
// than this is taken to hold other boxes, as a whole form or window does.
constexpr int kMaxScanned = 60;

std::string text(Accessibility& accessibility, const Element& element, const char* attribute) {
  AxValue value = accessibility.read(element, attribute);
  const auto* got = std::get_if<std::string>(&value);
  return got ? *got : std::string();
}

Element elementAt(Accessibility& accessibility, const Element& element, const char* attribute) {
  AxValue value = accessibility.read(element, attribute);
  const auto* got = std::get_if<Element>(&value);
  return got ? *got : nullptr;
}

// Whether the element is drawn: hidden ones (a collapsed combo box's spare entry) have no size.
bool shown(Accessibility& accessibility, const Element& element) {
  AxValue size = accessibility.read(element, "AXSize");
  const auto* got = std::get_if<Size>(&size);
  return got && got->width > 0 && got->height > 0;
}

bool onPath(const std::vector<Element>& path, const Element& element) {
  for (const Element& step : path) {
    if (sameElement(step, element)) return true;
  }
  return false;
}

// Whether the ancestor holds a shown text box besides those on the path from it down to the box
// (the box and the containers around it, a combo box among them).
bool holdsOtherBox(Accessibility& accessibility, const Element& ancestor, const std::vector<Element>& path) {
  std::deque<Element> queue{ancestor};
  for (int scanned = 0; !queue.empty(); ++scanned) {
    if (scanned >= kMaxScanned) return true;
    Element current = std::move(queue.front());
    queue.pop_front();
    AxValue children = accessibility.read(current, "AXChildren");
    const auto* list = std::get_if<std::vector<Element>>(&children);
    if (!list) continue;
    for (const Element& child : *list) {
      bool mine = onPath(path, child);
      if (!mine && !shown(accessibility, child)) continue;
      if (!mine && isTextBoxRole(text(accessibility, child, "AXRole"))) return true;
      // The box's own parts (a combo box's entry) are not another box.
      if (!sameElement(child, path.front())) queue.push_back(child);
    }
  }
  return false;
}

}  // namespace

bool isTextBoxRole(const std::string& role) {
  return role == "AXTextField" || role == "AXTextArea" || role == "AXSearchField" || role == "AXComboBox";
}

std::string borrowedBoxName(Accessibility& accessibility, const Element& box) {
  if (Element label = elementAt(accessibility, box, "AXTitleUIElement")) {
    std::string name = text(accessibility, label, "AXTitle");
    if (name.empty()) name = text(accessibility, label, "AXValue");
    if (!name.empty()) return name;
  }
  std::vector<Element> path{box};
  Element current = box;
  for (int depth = 0; depth < kMaxAncestors; ++depth) {
    Element up = elementAt(accessibility, current, "AXParent");
    if (!up) return "";
    std::string role = text(accessibility, up, "AXRole");
    if (role == "AXWindow" || role == "AXApplication") return "";
    path.push_back(up);
    std::string name = text(accessibility, up, "AXTitle");
    if (!name.empty()) return holdsOtherBox(accessibility, up, path) ? "" : name;
    current = up;
  }
  return "";
}

}  // namespace zandrel::linux::atspi
