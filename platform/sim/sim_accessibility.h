#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/accessibility.h"

namespace zandrel::sim {

class SimApps;
class SimClock;
class SimWindows;
struct SimNode;
using NodePtr = std::shared_ptr<SimNode>;

// One element of a simulated application's accessibility tree: an application, a window or a
// control. Besides the stored attributes, a node answers "AXRole", "AXChildren", "AXParent",
// "AXWindow", "AXWindows" (applications), "AXEnabled" and "AXFocused" from its place and state.
struct SimNode : std::enable_shared_from_this<SimNode> {
  std::string role;
  std::map<std::string, AxValue> attributes;
  std::set<std::string> failing;   // reads and writes of these fail
  std::set<std::string> settable;  // writes of these are accepted
  std::vector<NodePtr> children;
  std::weak_ptr<SimNode> parent;
  int32_t pid = 0;          // the owning process, set when the node joins an application
  uint32_t window = 0;      // window nodes: the number of the listed window they stand for
  bool pressable = false;   // "AXPress" succeeds
  bool focusable = false;   // "AXFocused" may be written true
  bool enabled = true;      // a disabled control refuses presses, focus and values
  bool hidden = false;      // not on screen: no position or size, refuses presses and focus
  bool editable = false;    // takes typed characters while it has the keyboard focus
  bool secure = false;      // a password box: its value cannot be read
  bool swallowsValues = false;  // value writes answer true and change nothing
  bool allSelected = false;  // select-all ran; the next typing or delete replaces the whole value
  // Where typed text goes, as a byte offset into "AXValue"; absent: after the last character. Text
  // boxes let "AXSelectedTextRange" move it (in characters) and read "AXNumberOfCharacters".
  std::optional<size_t> caret;
  bool gone = false;        // destroyed: every request about it fails
  int presses = 0;
  int raises = 0;

  // Fluent scene building; each returns this node.
  NodePtr add(NodePtr child);
  NodePtr set(const std::string& attribute, AxValue value);
  NodePtr frame(Rect rect);
  NodePtr fail(const std::string& attribute) { return with([&] { failing.insert(attribute); }); }
  NodePtr disable() { return with([&] { enabled = false; }); }
  NodePtr hide() { return with([&] { hidden = true; }); }
  // The value can no longer be written through accessibility; typing still works.
  NodePtr lockValue() { return with([&] { settable.erase("AXValue"); }); }
  NodePtr swallowValueWrites() { return with([&] { swallowsValues = true; }); }
  NodePtr refusePress() { return with([&] { pressable = false; }); }

private:
  template <typename Change>
  NodePtr with(Change change) {
    change();
    return shared_from_this();
  }
};

// Named builders for the controls scenes are made of.
NodePtr node(const std::string& role, const std::string& title = "");
NodePtr button(const std::string& title);
NodePtr textBox(const std::string& title, const std::string& value = "");  // "AXTextField"
NodePtr textArea(const std::string& title, const std::string& value = "");
NodePtr searchField(const std::string& title, const std::string& value = "");
// A password box: takes typing, but neither reads back nor accepts a value through accessibility.
NodePtr secureField(const std::string& title);
NodePtr staticText(const std::string& value);
NodePtr group(std::vector<NodePtr> children = {});
// depth groups nested in each other with leaf at the bottom; returns the outermost group.
NodePtr nested(int depth, NodePtr leaf);

// The handle a simulated element travels in.
class SimElement : public ElementRef {
public:
  SimElement(NodePtr node, int32_t pid) : node_(std::move(node)), pid_(pid) {}
  bool sameAs(const ElementRef& other) const override;
  const NodePtr& node() const { return node_; }
  int32_t pid() const { return pid_; }

private:
  NodePtr node_;  // null for the application element of a process that has no accessible app
  int32_t pid_;
};

Element elementOf(const NodePtr& node);
// The node behind a simulated element; null for absent or foreign elements.
NodePtr nodeOf(const Element& element);

// The accessibility interface of the simulated desktop. Strict like a real one: requests to a hung
// application cost the whole time-out on the clock and fail; gone elements and failing attributes
// answer nothing; values are accepted only where the control allows it.
class SimAccessibility : public Accessibility {
public:
  SimAccessibility(SimClock& clock, SimApps& apps, SimWindows& windows)
      : clock_(clock), apps_(apps), windows_(windows) {}

  Element application(int32_t pid) override;
  AxValue read(const Element& element, const std::string& attribute) override;
  bool write(const Element& element, const std::string& attribute, const AxValue& value) override;
  bool perform(const Element& element, const std::string& action) override;
  bool settable(const Element& element, const std::string& attribute) override;
  int32_t pidOf(const Element& element) override;
  AxValue focusedApplication() override;
  AxValue focusedElement() override;
  void setRequestTimeout(double seconds) override { timeoutMs_ = static_cast<int64_t>(seconds * 1000); }
  bool trusted(bool prompt) override;

  // Test controls.
  // Types text into the control with the keyboard focus when it takes text; false otherwise. A
  // selection made by select-all is replaced.
  bool typeIntoFocused(const std::string& text);
  // Select-all and the delete keys, as a text box with the keyboard focus takes them.
  bool selectAllInFocused();
  bool deleteInFocused();
  // The end-of-text key: the caret of the focused text box goes after its last character.
  bool caretToEndInFocused();
  bool isTrusted = true;
  bool grantOnPrompt = false;
  int prompts = 0;
  // The system-wide focus reads fail (as without permission); the workspace still knows.
  bool focusReadsFail = false;
  // Every request made, as "<attribute or action> <role>".
  std::vector<std::string> log;
  int64_t timeoutMs() const { return timeoutMs_; }

private:
  // The node a request is about, after paying for a hung application; null when it must fail.
  NodePtr reach(const Element& element, const std::string& what);
  AxValue computed(const NodePtr& node, const std::string& attribute);
  bool writeFocus(const NodePtr& node, bool focused);
  NodePtr focusedEditable();

  SimClock& clock_;
  SimApps& apps_;
  SimWindows& windows_;
  int64_t timeoutMs_ = 2000;
};

}  // namespace zandrel::sim
