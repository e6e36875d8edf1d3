// The applications on the accessibility bus: starting libatspi, finding applications by process,
// their toolkits, trust, and keeping away from applications that stopped answering.

#include "platform/linux/atspi/atspi_session.h"

#include <gio/gio.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zandrel::linux::atspi {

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

AtspiSession::~AtspiSession() {
  for (auto& [pid, app] : knownApps_) g_object_unref(app);
}

bool AtspiSession::ready() {
  if (started_) return available_;
  started_ = true;
  silenceGLib();
  available_ = atspi_init() == 0;
  if (available_) atspi_set_timeout(timeoutMs_, timeoutMs_);
  return available_;
}

void AtspiSession::setRequestTimeout(double seconds) {
  timeoutMs_ = seconds > 0 && seconds < INT_MAX / 1000.0 ? static_cast<int>(seconds * 1000) : 2000;
  if (started_ && available_) atspi_set_timeout(timeoutMs_, timeoutMs_);
}

int32_t AtspiSession::applicationPid(AtspiAccessible* app) {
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

AtspiAccessible* AtspiSession::findApplication(int32_t pid) {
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

AtspiAccessible* AtspiSession::live(const AtspiElement& element) {
  if (!ready()) return nullptr;
  if (!element.object() && element.isApplication) element.resolve(findApplication(element.pid));
  if (!element.object() || !answering(element)) return nullptr;
  return element.object();
}

bool AtspiSession::answering(const AtspiElement& element) {
  auto it = silent_.find(element.busName());
  if (it == silent_.end()) return true;
  if (!it->second->finished()) return false;
  silent_.erase(it);
  return true;
}

void AtspiSession::noteFailure(const AtspiElement& element, GError* error, bool timedOut) {
  if (!(timedOut || isTimeout(error)) || element.busName().empty() || silent_.count(element.busName())) return;
  AtspiObject* o = ATSPI_OBJECT(element.object());
  if (!o || !o->app || !o->app->root) return;
  silent_[element.busName()] = std::make_unique<PendingCall>(o->app->root, "org.freedesktop.DBus.Peer", "Ping",
                                                             kPingWaitMs);
}

bool AtspiSession::trusted(bool prompt) {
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

bool AtspiSession::isGtk4(const AtspiElement& element) {
  if (element.busName().empty()) return false;
  auto known = gtk4_.find(element.busName());
  if (known != gtk4_.end()) return known->second;
  AtspiAccessible* object = live(element);
  if (!object) return false;
  PendingCall toolkitCall(object, requests::applicationProperty("ToolkitName"), timeoutMs_);
  PendingCall versionCall(object, requests::applicationProperty("Version"), timeoutMs_);
  std::optional<std::string> toolkit = replyVariantString(toolkitCall.reply());
  std::optional<std::string> version = replyVariantString(versionCall.reply());
  if (toolkitCall.timedOut() || versionCall.timedOut()) {
    // Asked again once the application answers.
    noteFailure(element, nullptr, true);
    return false;
  }
  bool gtk4 = toolkit == "GTK" && version && std::strtol(version->c_str(), nullptr, 10) >= 4;
  gtk4_[element.busName()] = gtk4;
  return gtk4;
}

}  // namespace zandrel::linux::atspi
