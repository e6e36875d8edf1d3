#include "platform/sim/sim_accessibility.h"

#include <algorithm>

#include "platform/sim/sim_apps.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_windows.h"

namespace zandrel::sim {

namespace {

// Scenes are built from the leaves up, so a subtree may still carry pid 0 when it is attached; the
// whole of it has to be stamped, not just its top node.
void adoptTree(const NodePtr& node, int32_t pid) {
  node->pid = pid;
  for (const NodePtr& child : node->children) adoptTree(child, pid);
}

bool isWindowRole(const std::string& role) { return role == "AXWindow"; }

// The search starts at the parent, so a top-level window asked for its own "AXWindow" gets
// nothing.
NodePtr windowAbove(NodePtr node) {
  for (node = node->parent.lock(); node; node = node->parent.lock()) {
    if (isWindowRole(node->role)) return node;
  }
  return nullptr;
}

std::vector<Element> elementsOf(const std::vector<NodePtr>& nodes, bool windowsOnly) {
  std::vector<Element> out;
  for (const NodePtr& node : nodes) {
    if (!windowsOnly || isWindowRole(node->role)) out.push_back(elementOf(node));
  }
  return out;
}

// The byte offset where each character of UTF-8 text starts, and the text's size last.
std::vector<size_t> characterOffsets(const std::string& text) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
  }
  offsets.push_back(text.size());
  return offsets;
}

// The caret goes before that character; a selection is not modelled.
bool moveCaret(SimNode& target, const AxValue& value) {
  const auto* location = std::get_if<double>(&value);
  auto* text = std::get_if<std::string>(&target.attributes["AXValue"]);
  if (!location || !text || *location < 0) return false;
  std::vector<size_t> offsets = characterOffsets(*text);
  if (*location >= static_cast<double>(offsets.size())) return false;
  target.caret = offsets[static_cast<size_t>(*location)];
  target.allSelected = false;
  return true;
}

}  // namespace

// Parents own their children and the link back is weak, which avoids an ownership cycle. The pid
// is stamped before the push because the move empties child.
NodePtr SimNode::add(NodePtr child) {
  child->parent = weak_from_this();
  adoptTree(child, pid);
  children.push_back(std::move(child));
  return shared_from_this();
}

NodePtr SimNode::set(const std::string& attribute, AxValue value) {
  attributes[attribute] = std::move(value);
  return shared_from_this();
}

NodePtr SimNode::frame(Rect rect) {
  attributes["AXPosition"] = Point{rect.x, rect.y};
  attributes["AXSize"] = Size{rect.width, rect.height};
  return shared_from_this();
}

NodePtr node(const std::string& role, const std::string& title) {
  auto made = std::make_shared<SimNode>();
  made->role = role;
  if (!title.empty()) made->attributes["AXTitle"] = title;
  return made;
}

NodePtr button(const std::string& title) {
  NodePtr made = node("AXButton", title);
  made->pressable = true;
  return made;
}

NodePtr textBox(const std::string& title, const std::string& value) {
  NodePtr made = node("AXTextField", title)->set("AXValue", value);
  made->focusable = true;
  made->editable = true;
  made->settable = {"AXValue", "AXFocused", "AXSelectedTextRange"};
  return made;
}

NodePtr textArea(const std::string& title, const std::string& value) {
  NodePtr made = textBox(title, value);
  made->role = "AXTextArea";
  return made;
}

NodePtr searchField(const std::string& title, const std::string& value) {
  NodePtr made = textBox(title, value);
  made->role = "AXSearchField";
  return made;
}

NodePtr secureField(const std::string& title) {
  NodePtr made = textBox(title);
  made->secure = true;
  made->lockValue();
  return made;
}

NodePtr staticText(const std::string& value) { return node("AXStaticText")->set("AXValue", value); }

NodePtr group(std::vector<NodePtr> children) {
  NodePtr made = node("AXGroup");
  for (NodePtr& child : children) made->add(std::move(child));
  return made;
}

// With depth 2 the result is a group holding a group holding leaf; with depth 0 it is leaf itself.
NodePtr nested(int depth, NodePtr leaf) {
  NodePtr inner = std::move(leaf);
  for (int i = 0; i < depth; ++i) inner = group({inner});
  return inner;
}

bool SimElement::sameAs(const ElementRef& other) const {
  const auto* sim = dynamic_cast<const SimElement*>(&other);
  if (!sim) return false;
  // Handles are made afresh for each answer, so identity is that of the node. The pids decide only
  // when neither handle has a node; one with and one without are different.
  if (node_ || sim->node_) return node_ == sim->node_;
  return pid_ == sim->pid_;
}

// The pid is copied here, so a handle made before its node joins an application keeps the old pid,
// and reach looks up the application by that.
Element elementOf(const NodePtr& node) { return std::make_shared<SimElement>(node, node->pid); }

NodePtr nodeOf(const Element& element) {
  const auto* sim = dynamic_cast<const SimElement*>(element.get());
  return sim ? sim->node() : nullptr;
}

Element SimAccessibility::application(int32_t pid) {
  SimApp* app = apps_.find(pid);
  if (app && app->accessible) return elementOf(app->root);
  // A process without a tree still gets a handle: pidOf answers for it, while reach refuses it.
  return std::make_shared<SimElement>(nullptr, pid);
}

NodePtr SimAccessibility::reach(const Element& element, const std::string& what) {
  const auto* sim = dynamic_cast<const SimElement*>(element.get());
  if (!sim) return nullptr;
  // Logged before any check, so refused and timed-out requests appear in the log too.
  log.push_back(what + " " + (sim->node() ? sim->node()->role : "?"));
  SimApp* app = apps_.find(sim->pid());
  // Tested before the target's own state, so even a destroyed element costs the full time-out
  // while its application hangs: 2000 ms by default, 500 after setRequestTimeout(0.5).
  if (app && app->hung) {
    clock_.advance(timeoutMs_);
    return nullptr;
  }
  const NodePtr& target = sim->node();
  if (!target || target->gone || !app || !app->accessible) return nullptr;
  if (target->failing.count(what)) return nullptr;
  return target;
}

AxValue SimAccessibility::computed(const NodePtr& target, const std::string& attribute) {
  if (attribute == "AXRole") return target->role;
  if (attribute == "AXChildren") return elementsOf(target->children, false);
  if (attribute == "AXWindows") {
    if (target->role != "AXApplication") return {};
    return elementsOf(target->children, true);
  }
  if (attribute == "AXParent") {
    NodePtr parent = target->parent.lock();
    return parent ? AxValue{elementOf(parent)} : AxValue{};
  }
  if (attribute == "AXWindow") {
    NodePtr window = windowAbove(target);
    return window ? AxValue{elementOf(window)} : AxValue{};
  }
  if (attribute == "AXEnabled" && !target->attributes.count("AXEnabled")) return target->enabled;
  if (target->hidden && (attribute == "AXPosition" || attribute == "AXSize")) return {};
  if (target->secure && attribute == "AXValue") return {};
  if (attribute == "AXNumberOfCharacters" && target->editable && !target->secure) {
    auto* text = std::get_if<std::string>(&target->attributes["AXValue"]);
    if (text) return static_cast<double>(characterOffsets(*text).size() - 1);
  }
  if (attribute == "AXFocused" && (target->focusable || isWindowRole(target->role))) {
    SimApp* app = apps_.find(target->pid);
    return app && app->focused.lock() == target;
  }
  auto it = target->attributes.find(attribute);
  return it == target->attributes.end() ? AxValue{} : it->second;
}

AxValue SimAccessibility::read(const Element& element, const std::string& attribute) {
  NodePtr target = reach(element, attribute);
  return target ? computed(target, attribute) : AxValue{};
}

bool SimAccessibility::writeFocus(const NodePtr& target, bool focused) {
  if (!target->enabled || target->hidden || !(target->focusable || isWindowRole(target->role))) return false;
  SimApp* app = apps_.find(target->pid);
  if (!app) return false;
  if (focused) {
    app->focused = target;
  } else if (app->focused.lock() == target) {
    // Taking the focus from a control that does not have it leaves the real holder alone and still
    // succeeds.
    app->focused.reset();
  }
  return true;
}

bool SimAccessibility::write(const Element& element, const std::string& attribute, const AxValue& value) {
  NodePtr target = reach(element, "set " + attribute);
  if (!target) return false;
  if (attribute == "AXManualAccessibility" && target->role == "AXApplication") {
    SimApp* app = apps_.find(target->pid);
    ++app->manualAccessibilityWrites;
    return app->acceptsManualAccessibility;
  }
  if (!target->settable.count(attribute) || target->failing.count(attribute)) return false;
  if (attribute == "AXFocused") {
    const bool* on = std::get_if<bool>(&value);
    return on && writeFocus(target, *on);
  }
  if (attribute == "AXMain") {
    const bool* on = std::get_if<bool>(&value);
    SimApp* app = apps_.find(target->pid);
    if (!on || !app) return false;
    if (*on) app->mainWindow = target;
    return true;
  }
  if (!target->enabled) return false;
  if (attribute == "AXSelectedTextRange") return moveCaret(*target, value);
  if (!target->swallowsValues) {
    target->attributes[attribute] = value;
    target->caret.reset();
  }
  target->allSelected = false;
  return true;
}

bool SimAccessibility::perform(const Element& element, const std::string& action) {
  NodePtr target = reach(element, action);
  if (!target) return false;
  // A press only raises the counter; a scene that should react to it has to do so itself.
  if (action == "AXPress" && target->pressable && target->enabled && !target->hidden) {
    ++target->presses;
    return true;
  }
  if (action == "AXRaise" && isWindowRole(target->role)) {
    ++target->raises;
    windows_.raiseWithinApp(target->window);
    return true;
  }
  return false;
}

bool SimAccessibility::settable(const Element& element, const std::string& attribute) {
  // Under this prefixed name fail("AXValue") has no effect, so a control can claim to be settable
  // and then refuse the write.
  NodePtr target = reach(element, "settable " + attribute);
  return target && target->settable.count(attribute) && target->enabled;
}

// Bypasses reach: nothing is logged, and a hung application answers without delay.
int32_t SimAccessibility::pidOf(const Element& element) {
  const auto* sim = dynamic_cast<const SimElement*>(element.get());
  if (!sim || (sim->node() && sim->node()->gone)) return 0;
  return sim->pid();
}

AxValue SimAccessibility::focusedApplication() {
  log.push_back("AXFocusedApplication system-wide");
  if (focusReadsFail) return {};
  SimApp* app = apps_.frontApp();
  if (!app || !app->accessible) return {};
  if (app->hung) {
    clock_.advance(timeoutMs_);
    return {};
  }
  return elementOf(app->root);
}

AxValue SimAccessibility::focusedElement() {
  log.push_back("AXFocusedUIElement system-wide");
  if (focusReadsFail) return {};
  SimApp* app = apps_.frontApp();
  if (!app || !app->accessible) return {};
  if (app->hung) {
    clock_.advance(timeoutMs_);
    return {};
  }
  NodePtr focused = app->focused.lock();
  // A closed window's control may still be alive through a handle held elsewhere, so an unexpired
  // pointer is not enough.
  if (!focused || focused->gone) return {};
  return elementOf(focused);
}

bool SimAccessibility::trusted(bool prompt) {
  if (prompt && !isTrusted) {
    ++prompts;
    // A grant takes effect within the same call, which then returns true.
    if (grantOnPrompt) isTrusted = true;
  }
  return isTrusted;
}

NodePtr SimAccessibility::focusedEditable() {
  SimApp* app = apps_.frontApp();
  NodePtr focused = app ? app->focused.lock() : nullptr;
  if (!focused || focused->gone || !focused->enabled || !focused->editable) return nullptr;
  // The callers use std::get on this value without a check of their own, which would throw if it
  // held another type.
  if (!std::holds_alternative<std::string>(focused->attributes["AXValue"])) return nullptr;
  return focused;
}

bool SimAccessibility::typeIntoFocused(const std::string& text) {
  NodePtr focused = focusedEditable();
  if (!focused) return false;
  std::string& value = std::get<std::string>(focused->attributes["AXValue"]);
  if (focused->allSelected) {
    value.clear();
    focused->caret.reset();
  }
  focused->allSelected = false;
  size_t at = std::min(focused->caret.value_or(value.size()), value.size());
  value.insert(at, text);
  if (focused->caret) focused->caret = at + text.size();
  return true;
}

bool SimAccessibility::caretToEndInFocused() {
  NodePtr focused = focusedEditable();
  if (focused) focused->caret.reset();
  return focused != nullptr;
}

bool SimAccessibility::selectAllInFocused() {
  NodePtr focused = focusedEditable();
  if (focused) focused->allSelected = true;
  return focused != nullptr;
}

bool SimAccessibility::deleteInFocused() {
  NodePtr focused = focusedEditable();
  if (!focused || !focused->allSelected) return false;
  std::get<std::string>(focused->attributes["AXValue"]).clear();
  focused->allSelected = false;
  focused->caret.reset();
  return true;
}

}  // namespace zandrel::sim
