#include "platform/linux/atspi/atspi_accessibility.h"

#include "platform/linux/atspi/box_names.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zandrel::linux::atspi {

namespace {

// Facts read in a batch answer the reads that follow in quick succession, as a walk's do, for at
// most this long. A pause between reads longer than kIdleMs (a settle pause, the next request)
// ends them: what follows a pause must see the application as it is then.
constexpr int64_t kSnapshotMs = 5000;
constexpr int64_t kIdleMs = 150;

// Some libatspi calls report a time-out only by failing after the whole time-out.
constexpr int64_t kTimeoutSlackMs = 100;

bool notYetKnown(const Extents& e) { return e.x == -1 && e.y == -1 && e.width == -1 && e.height == -1; }

// GTK 4 names a control without a label after its widget type: "GtkEntry", "GtkToggleButton",
// "AdwActionRow" (libadwaita's widgets).
bool widgetTypeName(const std::string& name) {
  if (!(name.starts_with("Gtk") || name.starts_with("Adw")) || name.size() < 4) return false;
  if (!std::isupper(static_cast<unsigned char>(name[3]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// GTK 3 takes "enabled" away from a check box in its mixed state while it stays "sensitive"; GTK 4
// never says "enabled".
bool enabledBy(const std::vector<uint32_t>& states, bool gtk4) {
  return hasStateBit(states, ATSPI_STATE_ENABLED) || (gtk4 && hasStateBit(states, ATSPI_STATE_SENSITIVE));
}

}  // namespace

bool AtspiAccessibility::fresh(const Snapshot& snapshot) const {
  return batchReads_ && snapshot.generation == generation_ && clock_.nowMs() - snapshot.takenMs <= kSnapshotMs;
}

Point AtspiAccessibility::toPoints(int32_t rootX, int32_t rootY) {
  if (originGeneration_ != generation_ || !batchReads_) {
    origin_ = display_.mainOrigin();
    originGeneration_ = generation_;
  }
  return {rootX - origin_.x, rootY - origin_.y};
}

std::optional<AtspiRole> AtspiAccessibility::role(const AtspiElement& element) {
  return known(element, element.snapshot.role, requests::role(), replyRole);
}

// libatspi's property and state getters report neither failures nor time-outs, so these facts
// are asked directly.
std::optional<Properties> AtspiAccessibility::accessibleProperties(const AtspiElement& element) {
  if (fresh(element.snapshot) && element.snapshot.properties) return element.snapshot.properties;
  AtspiAccessible* object = session_.live(element);
  if (!object) return std::nullopt;
  PropertiesCall call(object, session_.timeoutMs());
  auto got = call.reply();
  if (!got) session_.noteFailure(element, nullptr, call.timedOut());
  return got;
}

std::optional<std::string> AtspiAccessibility::property(const AtspiElement& element, const char* key) {
  auto got = accessibleProperties(element);
  if (!got) return std::nullopt;
  auto it = got->strings.find(key);
  if (it != got->strings.end()) return it->second;
  // Facts read from the application's cache leave out the identifier: ask for it alone.
  return session_.ask(element, requests::accessibleProperty(key), replyVariantString);
}

std::optional<std::vector<uint32_t>> AtspiAccessibility::states(const AtspiElement& element) {
  return known(element, element.snapshot.states, requests::states(), replyUints);
}

bool AtspiAccessibility::hasState(const AtspiElement& element, AtspiStateType state) {
  auto got = states(element);
  return got && hasStateBit(*got, state);
}

bool AtspiAccessibility::hasInterface(const AtspiElement& element, const std::string& name) {
  auto interfaces = known(element, element.snapshot.interfaces, requests::interfaces(), replyStrings);
  if (!interfaces) return false;
  return std::find(interfaces->begin(), interfaces->end(), "org.a11y.atspi." + name) != interfaces->end();
}

std::optional<std::string> AtspiAccessibility::name(const AtspiElement& element) {
  std::optional<std::string> got = property(element, "Name");
  if (got && widgetTypeName(*got) && session_.isGtk4(element)) return std::string();
  return got;
}

std::optional<std::string> AtspiAccessibility::description(const AtspiElement& element) {
  return property(element, "Description");
}


bool AtspiAccessibility::placesInWindow(const AtspiElement& element) {
  return display_.windowRelativePositions() || session_.isGtk4(element);
}

bool AtspiAccessibility::shown(const AtspiElement& element, const std::vector<uint32_t>& stateWords) {
  if (hasStateBit(stateWords, ATSPI_STATE_SHOWING)) return true;
  return hasStateBit(stateWords, ATSPI_STATE_VISIBLE) && session_.isGtk4(element);
}

std::optional<Extents> AtspiAccessibility::extents(const AtspiElement& element) {
  // libatspi hands back a rectangle even when the request timed out, so ask directly.
  if (fresh(element.snapshot) && element.snapshot.extentsAsked) return element.snapshot.extents;
  return session_.ask(element, requests::extents(placesInWindow(element)), replyExtents);
}

std::optional<Rect> AtspiAccessibility::frame(const AtspiElement& element) {
  if (isTopLevel(element)) return windowFrame(element);
  // Controls that are not on screen report the minimum integer as their corner.
  auto stateWords = states(element);
  if (!stateWords || !shown(element, *stateWords)) return std::nullopt;
  bool inWindow = placesInWindow(element);
  std::optional<Extents> got = extents(element);
  // Browser engines fill in their bounds lazily: a first answer of -1 all round means "not known
  // yet" and a second request gets the real ones.
  if (got && notYetKnown(*got)) got = session_.ask(element, requests::extents(inWindow), replyExtents);
  if (!got || notYetKnown(*got) || got->x == INT_MIN || got->y == INT_MIN) return std::nullopt;
  if (!inWindow) {
    Point origin = toPoints(got->x, got->y);
    return Rect{origin.x, origin.y, static_cast<double>(got->width), static_cast<double>(got->height)};
  }
  // Visible controls of a page that is not shown (a stack's other pages) have no area.
  if (got->width <= 0 || got->height <= 0) return std::nullopt;
  std::optional<ContentPlace> place = contentPlace(element);
  if (!place) return std::nullopt;
  Rect frame{place->origin.x + got->x, place->origin.y + got->y, static_cast<double>(got->width),
             static_cast<double>(got->height)};
  // A window larger than the room the compositor gives it (a tiled view narrower than the app's
  // smallest size) is cut off at its client area: a control whose centre lies past that edge is not
  // on screen, and a click at its centre would land on whatever is shown there.
  double cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
  const Rect& shown = place->shown;
  if (cx < shown.x || cy < shown.y || cx >= shown.maxX() || cy >= shown.maxY()) return std::nullopt;
  return frame;
}

std::string AtspiAccessibility::roleName(const AtspiElement& element, AtspiRole atspiRole) {
  RoleFacts facts;
  facts.role = atspiRole;
  auto got = states(element);
  std::vector<uint32_t> stateWords = got ? *got : std::vector<uint32_t>{};
  facts.singleLine = hasStateBit(stateWords, ATSPI_STATE_SINGLE_LINE);
  facts.multiLine = hasStateBit(stateWords, ATSPI_STATE_MULTI_LINE);
  facts.editable = hasStateBit(stateWords, ATSPI_STATE_EDITABLE);
  facts.expandable = hasStateBit(stateWords, ATSPI_STATE_EXPANDABLE);
  if (atspiRole == ATSPI_ROLE_TEXT || atspiRole == ATSPI_ROLE_SPIN_BUTTON || atspiRole == ATSPI_ROLE_ENTRY) {
    facts.editableText = hasInterface(element, "EditableText");
    AxValue kind = objectAttribute(element, "text-input-type");
    AxValue roles = objectAttribute(element, "xml-roles");
    auto* kindText = std::get_if<std::string>(&kind);
    auto* roleText = std::get_if<std::string>(&roles);
    facts.searchBox = (kindText && *kindText == "search") || (roleText && roleText->find("searchbox") != std::string::npos);
  }
  if (roleNeedsParent(atspiRole)) {
    Element up = parent(element);
    if (up) facts.parentIsMenuBar = role(*atspiElement(up)) == ATSPI_ROLE_MENU_BAR;
  }
  if (roleNeedsChildren(atspiRole)) {
    for (const Element& child : children(element, false)) {
      const AtspiElement* c = atspiElement(child);
      auto childRole = role(*c);
      if ((childRole == ATSPI_ROLE_ENTRY || childRole == ATSPI_ROLE_TEXT) && hasState(*c, ATSPI_STATE_EDITABLE)) {
        facts.hasEditableChild = true;
      }
    }
  }
  return axRoleName(facts);
}

AxValue AtspiAccessibility::objectAttribute(const AtspiElement& element, const char* key) {
  auto attributes = known(element, element.snapshot.attributes, requests::attributes(), replyStringMap);
  if (!attributes) return {};
  auto it = attributes->find(key);
  return it == attributes->end() ? AxValue{} : AxValue{it->second};
}

AxValue AtspiAccessibility::value(const AtspiElement& element) {
  auto atspiRole = role(element);
  if (!atspiRole || *atspiRole == ATSPI_ROLE_PASSWORD_TEXT) return {};
  if (isCheckedValueRole(*atspiRole)) {
    auto got = states(element);
    if (!got) return {};
    // Mixed, as a tri-state check box can be, is 2.
    if (hasStateBit(*got, ATSPI_STATE_INDETERMINATE)) return 2.0;
    return hasStateBit(*got, ATSPI_STATE_CHECKED) || hasStateBit(*got, ATSPI_STATE_PRESSED) ? 1.0 : 0.0;
  }
  // Editable text and numbers are never kept in a snapshot: a value read right after a write or
  // typing must show what the application holds now. Text the user cannot change was read with
  // the walk's batch.
  const Snapshot& s = element.snapshot;
  if (fresh(s) && s.shownTextAsked) {
    if (s.shownText) return *s.shownText;
  } else if (isTextValueRole(*atspiRole) && hasInterface(element, "Text")) {
    auto got = session_.ask(element, requests::text(), replyTypedText);
    if (got && got->empty()) {
      // GTK 4's entries answer nothing for "up to the end": ask for as many characters as they hold.
      Properties count;
      PendingCall countCall(session_.live(element), requests::characterCount(), session_.timeoutMs());
      if (replyPropertyInto(countCall.reply(), "CharacterCount", count)) {
        int64_t characters = count.numbers["CharacterCount"];
        if (characters > 0 && characters <= INT32_MAX) {
          got = session_.ask(element, requests::text(static_cast<int32_t>(characters)), replyTypedText);
        }
      }
    }
    return got ? AxValue{*got} : AxValue{};
  }
  if (hasInterface(element, "Value")) {
    auto got = session_.ask(element, requests::currentValue(), replyVariantDouble);
    return got ? AxValue{*got} : AxValue{};
  }
  return {};
}

void AtspiAccessibility::rememberParent(const Element& parent, const std::vector<Element>& children) {
  if (parentsGeneration_ != generation_) {
    parents_.clear();
    parentsGeneration_ = generation_;
  }
  for (const Element& child : children) {
    if (parents_.size() >= kMaxWrapped) return;
    const AtspiElement* c = atspiElement(child);
    parents_[{c->busName(), c->path()}] = parent;
  }
}

Element AtspiAccessibility::parent(const AtspiElement& element) {
  // Within a run of reads an element's parent is the element it was listed from, with what the run
  // read of it, so the name looked for up the ancestors of every unnamed box asks the application
  // nothing more. Where an application's parents disagree with its children (a GTK 3 popover names
  // the button it hangs from as its parent, while its window lists it), the walk's answer is the
  // tree that was shown.
  if (parentsGeneration_ == generation_) {
    auto listed = parents_.find({element.busName(), element.path()});
    if (listed != parents_.end()) return listed->second;
  }
  if (element.isApplication) return nullptr;
  AtspiAccessible* object = session_.live(element);
  if (!object) return nullptr;
  // Above an application is the registry's desktop, which is no element of the application.
  auto properties = accessibleProperties(element);
  if (!properties) return nullptr;
  auto path = properties->objectPaths.find("Parent");
  if (path == properties->objectPaths.end() || path->second == "/org/a11y/atspi/null") return nullptr;
  GErrorHolder failure;
  int64_t started = clock_.nowMs();
  AtspiAccessible* up = atspi_accessible_get_parent(object, &failure.error);
  if (failure.error || !up) {
    session_.noteFailure(element, failure.error, clock_.nowMs() - started >= session_.timeoutMs() - kTimeoutSlackMs);
    if (up) g_object_unref(up);
    return nullptr;
  }
  AtspiObject* o = ATSPI_OBJECT(up);
  if (!o->app || !o->app->bus_name || element.busName() != o->app->bus_name) {
    g_object_unref(up);
    return nullptr;
  }
  return wrap(up, element.pid);
}

Element AtspiAccessibility::windowOf(const AtspiElement& element) {
  Element current = parent(element);
  for (int depth = 0; current && depth < 64; ++depth) {
    const AtspiElement* at = atspiElement(current);
    if (at->isApplication) return nullptr;
    if (isTopLevel(*at)) return current;
    current = parent(*at);
  }
  return nullptr;
}

std::vector<Element> AtspiAccessibility::children(const AtspiElement& element, bool windowsOnly) {
  std::vector<Element> out;
  AtspiAccessible* object = session_.live(element);
  if (!object) return out;
  if (batchReads_ && !windowsOnly) {
    if (fresh(element.snapshot) && element.snapshot.children) return *element.snapshot.children;
    if (!element.isApplication) {
      if (auto bulk = subtreeChildren(element)) return std::move(*bulk);
    }
  }
  auto properties = accessibleProperties(element);
  auto count = properties ? properties->numbers.find("ChildCount") : decltype(properties->numbers.end()){};
  if (!properties || count == properties->numbers.end()) return out;
  for (int64_t i = 0; i < count->second; ++i) {
    GErrorHolder childFailure;
    int64_t started = clock_.nowMs();
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, static_cast<gint>(i), &childFailure.error);
    if (childFailure.error || !child) {
      if (child) g_object_unref(child);
      bool timedOut = clock_.nowMs() - started >= session_.timeoutMs() - kTimeoutSlackMs;
      session_.noteFailure(element, childFailure.error, timedOut);
      return {};
    }
    out.push_back(wrap(child, element.pid));
  }
  if (!windowsOnly) handDownWindow(element, out);
  if (batchReads_) batchReader_.read(out, clock_.nowMs(), generation_);
  if (windowsOnly) {
    std::erase_if(out, [&](const Element& child) {
      const AtspiElement* c = atspiElement(child);
      auto r = role(*c);
      return !r || !isWindowRole(*r) ||
             !(hasState(*c, ATSPI_STATE_SHOWING) || hasState(*c, ATSPI_STATE_VISIBLE) ||
               hasState(*c, ATSPI_STATE_ICONIFIED));
    });
  }
  return out;
}

AxValue AtspiAccessibility::read(const Element& handle, const std::string& attribute) {
  if (clock_.nowMs() - lastReadMs_ > kIdleMs) ++generation_;
  AxValue value = readNow(handle, attribute);
  lastReadMs_ = clock_.nowMs();
  return value;
}

AxValue AtspiAccessibility::readNow(const Element& handle, const std::string& attribute) {
  const AtspiElement* element = atspiElement(handle);
  if (!element || !session_.live(*element)) return {};
  if (attribute == "AXRole") {
    if (element->isApplication) return std::string("AXApplication");
    auto got = role(*element);
    if (!got) return {};
    if (isTopLevel(*element)) return std::string("AXWindow");
    return roleName(*element, *got);
  }
  if (attribute == "AXTitle") {
    auto got = name(*element);
    if (got && got->empty() && unnamedTextBox(*element)) return borrowedBoxName(*this, handle);
    return got ? AxValue{*got} : AxValue{};
  }
  if (attribute == "AXTitleUIElement") {
    Element label = labelOf(*element);
    return label ? AxValue{label} : AxValue{};
  }
  if (attribute == "AXNumberOfCharacters") {
    if (!hasInterface(*element, "Text")) return {};
    Properties count;
    PendingCall countCall(session_.live(*element), requests::characterCount(), session_.timeoutMs());
    if (!replyPropertyInto(countCall.reply(), "CharacterCount", count)) return {};
    return static_cast<double>(count.numbers["CharacterCount"]);
  }
  if (attribute == "AXDescription") {
    auto got = description(*element);
    return got ? AxValue{*got} : AxValue{};
  }
  if (attribute == "AXPlaceholderValue") return objectAttribute(*element, "placeholder-text");
  if (attribute == "AXValue") return value(*element);
  if (attribute == "AXIdentifier") {
    auto got = property(*element, "AccessibleId");
    if (got && !got->empty()) return *got;
    return objectAttribute(*element, "id");
  }
  if (attribute == "AXEnabled") {
    auto got = states(*element);
    return got ? AxValue{enabledBy(*got, session_.isGtk4(*element))} : AxValue{};
  }
  if (attribute == "AXFocused" || attribute == "AXMain") {
    // Asked afresh: the focus is what a typing guard checks right after a click.
    auto got = session_.ask(*element, requests::states(), replyUints);
    if (!got) return {};
    bool windowLike = isTopLevel(*element) || attribute == "AXMain";
    return hasStateBit(*got, windowLike ? ATSPI_STATE_ACTIVE : ATSPI_STATE_FOCUSED);
  }
  if (attribute == "AXPosition" || attribute == "AXSize") {
    auto got = frame(*element);
    if (!got) return {};
    return attribute == "AXPosition" ? AxValue{got->origin()} : AxValue{Size{got->width, got->height}};
  }
  if (attribute == "AXChildren") {
    std::vector<Element> found = children(*element, false);
    rememberParent(handle, found);
    return found;
  }
  if (attribute == "AXWindows") {
    if (!element->isApplication) return {};
    std::vector<Element> windows = children(*element, true);
    matchWindows(windows);
    sortByStacking(windows);
    return windows;
  }
  if (attribute == "AXParent") {
    Element up = parent(*element);
    return up ? AxValue{up} : AxValue{};
  }
  if (attribute == "AXWindow") {
    Element window = windowOf(*element);
    return window ? AxValue{window} : AxValue{};
  }
  return {};
}

bool AtspiAccessibility::writeValue(const AtspiElement& element, const AxValue& newValue) {
  AtspiAccessible* object = session_.live(element);
  GErrorHolder failure;
  bool ok = false;
  if (auto* text = std::get_if<std::string>(&newValue)) {
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object);
    if (editable) {
      ok = atspi_editable_text_set_text_contents(editable, text->c_str(), &failure.error);
      g_object_unref(editable);
    } else if (AtspiValue* number = atspi_accessible_get_value_iface(object)) {
      char* end = nullptr;
      double parsed = std::strtod(text->c_str(), &end);
      if (!text->empty() && end && *end == '\0') ok = atspi_value_set_current_value(number, parsed, &failure.error);
      g_object_unref(number);
    }
  } else if (auto* number = std::get_if<double>(&newValue)) {
    if (AtspiValue* valueIface = atspi_accessible_get_value_iface(object)) {
      ok = atspi_value_set_current_value(valueIface, *number, &failure.error);
      g_object_unref(valueIface);
    }
  }
  if (failure.error) session_.noteFailure(element, failure.error, false);
  return ok && !failure.error;
}

bool AtspiAccessibility::unnamedTextBox(const AtspiElement& element) {
  if (element.isApplication || isTopLevel(element)) return false;
  auto atspiRole = role(element);
  return atspiRole && isTextBoxRole(roleName(element, *atspiRole));
}

// The first element the element is labelled by, from its relation set.
Element AtspiAccessibility::labelOf(const AtspiElement& element) {
  AtspiAccessible* object = session_.live(element);
  if (!object) return nullptr;
  GErrorHolder failure;
  GArray* relations = atspi_accessible_get_relation_set(object, &failure.error);
  Element label;
  for (guint i = 0; relations && i < relations->len; ++i) {
    AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
    if (!label && atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY &&
        atspi_relation_get_n_targets(relation) > 0) {
      if (AtspiAccessible* target = atspi_relation_get_target(relation, 0)) label = wrap(target, element.pid);
    }
    g_object_unref(relation);
  }
  if (relations) g_array_free(relations, TRUE);
  if (failure.error) session_.noteFailure(element, failure.error, false);
  return label;
}

// A character offset puts the caret there; selections are not written.
bool AtspiAccessibility::writeCaret(const AtspiElement& element, const AxValue& newValue) {
  const auto* offset = std::get_if<double>(&newValue);
  if (!offset || *offset < 0 || *offset > INT32_MAX) return false;
  AtspiText* text = atspi_accessible_get_text_iface(session_.live(element));
  if (!text) return false;
  GErrorHolder failure;
  bool ok = atspi_text_set_caret_offset(text, static_cast<gint>(*offset), &failure.error);
  g_object_unref(text);
  if (failure.error) session_.noteFailure(element, failure.error, false);
  return ok && !failure.error;
}

bool AtspiAccessibility::write(const Element& handle, const std::string& attribute, const AxValue& newValue) {
  const AtspiElement* element = atspiElement(handle);
  ++generation_;
  if (!element || attribute == "AXManualAccessibility") return false;
  AtspiAccessible* object = session_.live(*element);
  if (!object) return false;
  const bool* on = std::get_if<bool>(&newValue);
  if (attribute == "AXFocused" || attribute == "AXMain") {
    if (!on || !*on) return false;
    if (isTopLevel(*element)) {
      ServerWindowId window = serverWindowOf(*element);
      if (window == 0) return false;
      display_.activate(window);
      return true;
    }
    if (attribute == "AXMain") return false;
    AtspiComponent* component = atspi_accessible_get_component_iface(object);
    if (!component) return false;
    GErrorHolder failure;
    bool ok = atspi_component_grab_focus(component, &failure.error);
    g_object_unref(component);
    if (failure.error) session_.noteFailure(*element, failure.error, false);
    return ok && !failure.error;
  }
  if (attribute == "AXValue") return writeValue(*element, newValue);
  if (attribute == "AXSelectedTextRange") return writeCaret(*element, newValue);
  return false;
}

bool AtspiAccessibility::press(const AtspiElement& element) {
  AtspiAction* action = atspi_accessible_get_action_iface(session_.live(element));
  if (!action) return false;
  GErrorHolder failure;
  gint count = atspi_action_get_n_actions(action, &failure.error);
  gint chosen = -1;
  int rank = INT_MAX;
  const char* preferred[] = {"click", "press", "activate", "toggle", "jump"};
  for (gint i = 0; !failure.error && i < count; ++i) {
    GErrorHolder nameFailure;
    gchar* actionName = atspi_action_get_action_name(action, i, &nameFailure.error);
    for (int p = 0; actionName && p < 5; ++p) {
      // Qt names its actions "Press" and "Toggle", GTK "click" and "toggle".
      if (g_ascii_strcasecmp(actionName, preferred[p]) == 0 && p < rank) {
        rank = p;
        chosen = i;
      }
    }
    g_free(actionName);
  }
  if (chosen < 0 && count > 0) chosen = 0;
  bool ok = false;
  if (!failure.error && chosen >= 0) ok = atspi_action_do_action(action, chosen, &failure.error);
  g_object_unref(action);
  if (failure.error) session_.noteFailure(element, failure.error, false);
  return ok && !failure.error;
}

bool AtspiAccessibility::perform(const Element& handle, const std::string& action) {
  const AtspiElement* element = atspiElement(handle);
  ++generation_;
  if (!element || !session_.live(*element)) return false;
  if (action == "AXPress") return press(*element);
  if (action == "AXRaise" && isTopLevel(*element)) {
    ServerWindowId window = serverWindowOf(*element);
    if (window == 0) return false;
    display_.raise(window);
    return true;
  }
  return false;
}

bool AtspiAccessibility::settable(const Element& handle, const std::string& attribute) {
  const AtspiElement* element = atspiElement(handle);
  if (!element || !session_.live(*element)) return false;
  if (attribute == "AXValue") {
    auto got = states(*element);
    if (!got || !enabledBy(*got, session_.isGtk4(*element))) return false;
    if (hasInterface(*element, "EditableText")) return hasStateBit(*got, ATSPI_STATE_EDITABLE);
    return hasInterface(*element, "Value");
  }
  if (attribute == "AXFocused") return isTopLevel(*element) || hasState(*element, ATSPI_STATE_FOCUSABLE);
  if (attribute == "AXMain") return isTopLevel(*element);
  return false;
}

}  // namespace zandrel::linux::atspi
