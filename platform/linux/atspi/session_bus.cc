#include "platform/linux/atspi/session_bus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <memory>

namespace zandrel::linux::atspi {

namespace {

constexpr int kBusTimeoutMs = 2000;

struct VariantDeleter {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Variant = std::unique_ptr<GVariant, VariantDeleter>;

// A private connection to one bus, closed again when dropped. Private, so that a bus that goes
// away cannot take this process with it (the shared GIO connections exit the process when their
// bus closes), and so that every check sees the buses as they are now.
class BusConnection {
public:
  explicit BusConnection(const std::string& address) {
    GError* error = nullptr;
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
    g_clear_error(&error);
    if (connection_) g_dbus_connection_set_exit_on_close(connection_, FALSE);
  }
  ~BusConnection() {
    if (!connection_) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  explicit operator bool() const { return connection_ != nullptr; }

  // Calls a method and returns its reply, or nothing when the call fails or times out.
  // Without autoStart, a name that nobody owns is not started by the bus.
  Variant call(const char* destination, const char* path, const char* interface, const char* method,
               GVariant* parameters, const char* replyType, bool autoStart = true) {
    if (!connection_) {
      if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
      return nullptr;
    }
    GError* error = nullptr;
    GDBusCallFlags flags = autoStart ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START;
    GVariant* reply = g_dbus_connection_call_sync(connection_, destination, path, interface, method, parameters,
                                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr, flags,
                                                  kBusTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    return Variant(reply);
  }

private:
  GDBusConnection* connection_ = nullptr;
};

bool launcherRunning(BusConnection& session) {
  Variant reply = session.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", "org.a11y.Bus"), "(b)", false);
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

std::string accessibilityBusAddress(BusConnection& session) {
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return address;
  if (!launcherRunning(session)) return "";
  Variant reply = session.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, "(s)", false);
  if (!reply) return "";
  const gchar* address = nullptr;
  g_variant_get(reply.get(), "(&s)", &address);
  return address ? address : "";
}

bool registryAnswersOn(BusConnection& session) {
  std::string address = accessibilityBusAddress(session);
  if (address.empty()) return false;
  BusConnection accessibilityBus(address);
  Variant reply = accessibilityBus.call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                        "org.freedesktop.DBus.Properties", "Get",
                                        g_variant_new("(ss)", "org.a11y.atspi.Accessible", "ChildCount"), "(v)");
  return reply != nullptr;
}

}  // namespace

bool registryAnswers(const std::string& sessionBus) {
  BusConnection session(sessionBus);
  return session && registryAnswersOn(session);
}

void switchAccessibilityOn(const std::string& sessionBus) {
  BusConnection session(sessionBus);
  // Starts the launcher when it is not running yet, as asking for accessibility should.
  session.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
               g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr);
}

}  // namespace zandrel::linux::atspi
