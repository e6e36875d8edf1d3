// The session side of the AT-SPI backend: starting libatspi, finding applications by process,
// the system-wide focus, trust, and keeping away from applications that stopped answering.

#include <gio/gio.h>

#include <climits>
#include <cstring>
#include <mutex>

#include "platform/linux/atspi_accessibility.h"

namespace zandrel::linux_x11 {

namespace {

GLogWriterOutput dropLog(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }
void dropOldStyleLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// GLib and libatspi print criticals and warnings to standard error, which must stay silent. The
// writer can be set once per process only, and every GLib user in the process shares it.
void silenceGLib() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_log_set_writer_func(dropLog, nullptr, nullptr);
    g_log_set_default_handler(dropOldStyleLog, nullptr);
  });
}

bool isTimeout(const GError* error) {
  return error && error->message &&
         (std::strstr(error->message, "timeout") || std::strstr(error->message, "Timeout") ||
          std::strstr(error->message, "NoReply") || std::strstr(error->message, "did not receive a reply"));
}

// A ping that waits as long as it takes: its answer is the sign that the application is back.
constexpr int kPingWaitMs = INT_MAX;

}  // namespace

AtspiAccessibility::~AtspiAccessibility() {
  for (auto& [pid, app] : knownApps_) g_object_unref(app);
}

bool AtspiAccessibility::ready() {
  if (started_) return available_;
  started_ = true;
  silenceGLib();
  available_ = atspi_init() == 0;
  if (available_) atspi_set_timeout(timeoutMs_, timeoutMs_);
  return available_;
}

void AtspiAccessibility::setRequestTimeout(double seconds) {
  timeoutMs_ = seconds > 0 && seconds < INT_MAX / 1000.0 ? static_cast<int>(seconds * 1000) : 2000;
  if (started_ && available_) atspi_set_timeout(timeoutMs_, timeoutMs_);
}

int32_t AtspiAccessibility::applicationPid(AtspiAccessible* app) {
  AtspiObject* o = ATSPI_OBJECT(app);
  std::string bus = o && o->app && o->app->bus_name ? o->app->bus_name : "";
  auto known = pids_.find(bus);
  if (known != pids_.end()) return known->second;
  GErrorHolder failure;
  guint pid = atspi_accessible_get_process_id(app, &failure.error);
  if (failure.error || pid == 0 || pid > INT_MAX) return 0;
  pids_[bus] = static_cast<int32_t>(pid);
  return static_cast<int32_t>(pid);
}

AtspiAccessible* AtspiAccessibility::findApplication(int32_t pid) {
  if (pid <= 0 || !ready()) return nullptr;
  // An application found before is asked whether it is still there (one request) rather than
  // looked for among every application on the bus again (two requests each): the focus checks
  // of typing ask for the front application's focus again and again.
  if (auto known = knownApps_.find(pid); known != knownApps_.end()) {
    AtspiElement app(static_cast<AtspiAccessible*>(g_object_ref(known->second)), pid);
    // One that stopped answering is still there; the caller finds it silent and does not wait again.
    if (!answering(app)) return static_cast<AtspiAccessible*>(g_object_ref(known->second));
    PendingCall ping(known->second, "org.freedesktop.DBus.Peer", "Ping", timeoutMs_);
    if (ping.reply()) return static_cast<AtspiAccessible*>(g_object_ref(known->second));
    if (ping.timedOut()) {
      noteFailure(app, nullptr, true);
      return static_cast<AtspiAccessible*>(g_object_ref(known->second));
    }
    g_object_unref(known->second);
    knownApps_.erase(known);
  }
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return nullptr;
  AtspiAccessible* found = nullptr;
  GErrorHolder failure;
  gint count = atspi_accessible_get_child_count(desktop, &failure.error);
  for (gint i = 0; !failure.error && !found && i < count; ++i) {
    GErrorHolder childFailure;
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &childFailure.error);
    if (!app) continue;
    if (!childFailure.error && applicationPid(app) == pid) {
      found = app;
    } else {
      g_object_unref(app);
    }
  }
  g_object_unref(desktop);
  if (found) knownApps_[pid] = static_cast<AtspiAccessible*>(g_object_ref(found));
  return found;
}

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
  auto element = std::make_shared<AtspiElement>(findApplication(pid), pid);
  element->isApplication = true;
  return element;
}

AtspiAccessible* AtspiAccessibility::live(const AtspiElement& element) {
  if (!ready()) return nullptr;
  if (!element.object() && element.isApplication) element.resolve(findApplication(element.pid));
  if (!element.object() || !answering(element)) return nullptr;
  return element.object();
}

bool AtspiAccessibility::answering(const AtspiElement& element) {
  auto it = silent_.find(element.busName());
  if (it == silent_.end()) return true;
  if (!it->second->finished()) return false;
  silent_.erase(it);
  return true;
}

void AtspiAccessibility::noteFailure(const AtspiElement& element, GError* error, bool timedOut) {
  if (!(timedOut || isTimeout(error)) || element.busName().empty() || silent_.count(element.busName())) return;
  AtspiObject* o = ATSPI_OBJECT(element.object());
  if (!o || !o->app || !o->app->root) return;
  silent_[element.busName()] = std::make_unique<PendingCall>(o->app->root, "org.freedesktop.DBus.Peer", "Ping",
                                                             kPingWaitMs);
}

int32_t AtspiAccessibility::pidOf(const Element& handle) {
  const AtspiElement* element = atspiElement(handle);
  if (!element) return 0;
  // An application element made for the front window's process already knows it: finding the
  // application on the bus would cost two requests to the registry and tell nothing new. Typing
  // asks this before every character.
  if (element->isApplication && !element->object() && element->pid > 0) return element->pid;
  AtspiAccessible* object = live(*element);
  if (!object) return 0;
  // A control whose window closed belongs to no process any more. Asked afresh, not from a
  // snapshot: the window may have closed a moment ago.
  if (!element->isApplication) {
    auto states = ask(*element, requests::states(), replyUints);
    if (!states || hasStateBit(*states, ATSPI_STATE_DEFUNCT)) return 0;
  }
  if (element->pid > 0) return element->pid;
  element->pid = applicationPid(object);
  return element->pid;
}

Element AtspiAccessibility::activeWindowIn(const AtspiElement& app) {
  for (const Element& window : children(app, true)) {
    if (hasState(*atspiElement(window), ATSPI_STATE_ACTIVE)) return window;
  }
  return nullptr;
}

AxValue AtspiAccessibility::focusedApplication() {
  int32_t pid = x11_.activeClientPid();
  if (pid <= 0) return {};
  // The element finds its application on the bus when it is first asked something, so the
  // question "who is in front" costs no accessibility request at all.
  auto element = std::make_shared<AtspiElement>(nullptr, pid);
  element->isApplication = true;
  return Element(element);
}

AxValue AtspiAccessibility::focusedElement() {
  int32_t pid = x11_.activeClientPid();
  AtspiAccessible* app = findApplication(pid);
  if (!app) return {};
  AtspiElement appElement(app, pid);
  appElement.isApplication = true;
  if (!answering(appElement)) return {};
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
  if (failure.error) noteFailure(windowElement, failure.error, false);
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

bool AtspiAccessibility::trusted(bool prompt) {
  if (prompt) {
    // The session-wide switch that toolkits follow; it is what granting accessibility means here.
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (session) {
      GVariant* answer = g_dbus_connection_call_sync(
          session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
          g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
          G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr, nullptr);
      if (answer) g_variant_unref(answer);
      g_object_unref(session);
    }
  }
  if (!ready()) return false;
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return false;
  GErrorHolder failure;
  gint count = atspi_accessible_get_child_count(desktop, &failure.error);
  g_object_unref(desktop);
  return !failure.error && count >= 0;
}

}  // namespace zandrel::linux_x11
