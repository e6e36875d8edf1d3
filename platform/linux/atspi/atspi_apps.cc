// Applications and the system-wide focus as elements: an application by its process, the one in
// front, and the control that has the keyboard focus.

#include "platform/linux/atspi/atspi_accessibility.h"

namespace zandrel::linux::atspi {

Element AtspiAccessibility::wrap(AtspiAccessible* object, int32_t pid) {
  if (!object) return nullptr;
  // Within one run of reads the same object comes back as the same element, so that what a batch
  // read of it is found again when it is reached another way (as a parent, say).
  if (wrappedGeneration_ != generation_ || wrapped_.size() > kMaxWrapped) {
    wrapped_.clear();
    wrappedGeneration_ = generation_;
  }
  AtspiObject* o = ATSPI_OBJECT(object);
  std::pair<std::string, std::string> key{o->app && o->app->bus_name ? o->app->bus_name : "", o->path ? o->path : ""};
  if (auto known = wrapped_[key].lock(); known && batchReads_) {
    g_object_unref(object);
    if (known->pid == 0) known->pid = pid;
    return known;
  }
  auto element = std::make_shared<AtspiElement>(object, pid);
  element->isApplication = o->app && o->app->root == object;
  wrapped_[key] = element;
  return element;
}

Element AtspiAccessibility::application(int32_t pid) {
  auto element = std::make_shared<AtspiElement>(session_.findApplication(pid), pid);
  element->isApplication = true;
  return element;
}

int32_t AtspiAccessibility::pidOf(const Element& handle) {
  const AtspiElement* element = atspiElement(handle);
  if (!element) return 0;
  // An application element made for the front window's process already knows it: finding the
  // application on the bus would cost two requests to the registry and tell nothing new. Typing
  // asks this before every character.
  if (element->isApplication && !element->object() && element->pid > 0) return element->pid;
  AtspiAccessible* object = session_.live(*element);
  if (!object) return 0;
  // A control whose window closed belongs to no process any more. Asked afresh, not from a
  // snapshot: the window may have closed a moment ago.
  if (!element->isApplication) {
    auto states = session_.ask(*element, requests::states(), replyUints);
    if (!states || hasStateBit(*states, ATSPI_STATE_DEFUNCT)) return 0;
  }
  if (element->pid > 0) return element->pid;
  element->pid = session_.applicationPid(object);
  return element->pid;
}

Element AtspiAccessibility::activeWindowIn(const AtspiElement& app) {
  for (const Element& window : children(app, true)) {
    if (hasState(*atspiElement(window), ATSPI_STATE_ACTIVE)) return window;
  }
  return nullptr;
}

AxValue AtspiAccessibility::focusedApplication() {
  int32_t pid = display_.activeClientPid();
  if (pid <= 0) return {};
  // The element finds its application on the bus when it is first asked something, so the
  // question "who is in front" costs no accessibility request at all.
  auto element = std::make_shared<AtspiElement>(nullptr, pid);
  element->isApplication = true;
  return Element(element);
}

AxValue AtspiAccessibility::focusedElement() {
  int32_t pid = display_.activeClientPid();
  AtspiAccessible* app = session_.findApplication(pid);
  if (!app) return {};
  AtspiElement appElement(app, pid);
  appElement.isApplication = true;
  if (!session_.answering(appElement)) return {};
  Element window = activeWindowIn(appElement);
  if (!window) return {};
  const AtspiElement& windowElement = *atspiElement(window);
  AtspiCollection* collection = atspi_accessible_get_collection_iface(windowElement.object());
  if (!collection) return {};
  AtspiStateSet* focused = atspi_state_set_new(nullptr);
  atspi_state_set_add(focused, ATSPI_STATE_FOCUSED);
  AtspiMatchRule* rule = atspi_match_rule_new(focused, ATSPI_Collection_MATCH_ALL, nullptr,
                                              ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL,
                                              nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
  GErrorHolder failure;
  GArray* found = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE,
                                               &failure.error);
  g_object_unref(rule);
  g_object_unref(focused);
  g_object_unref(collection);
  AxValue result;
  if (failure.error) session_.noteFailure(windowElement, failure.error, false);
  if (found) {
    if (!failure.error && found->len > 0) {
      auto* match = g_array_index(found, AtspiAccessible*, 0);
      result = wrap(static_cast<AtspiAccessible*>(g_object_ref(match)), pid);
    }
    for (guint i = 0; i < found->len; ++i) g_object_unref(g_array_index(found, AtspiAccessible*, i));
    g_array_free(found, TRUE);
  }
  return result;
}

}  // namespace zandrel::linux::atspi
