#include "platform/linux/linux_permissions.h"
#include "platform/linux/x11_extensions.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/linux/wayland_session.h"

namespace zandrel::linux_x11 {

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

// The session bus address, without GIO's fallback of launching a new bus when there is none.
std::string sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  // With "/run/user/1000" the result is "unix:path=/run/user/1000/bus", provided a socket exists
  // there.
  std::string socket = std::string(runtime) + "/bus";
  struct stat info;
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
  return "unix:path=" + socket;
}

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

bool registryAnswers(BusConnection& session) {
  std::string address = accessibilityBusAddress(session);
  if (address.empty()) return false;
  BusConnection accessibilityBus(address);
  Variant reply = accessibilityBus.call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                        "org.freedesktop.DBus.Properties", "Get",
                                        g_variant_new("(ss)", "org.a11y.atspi.Accessible", "ChildCount"), "(v)");
  return reply != nullptr;
}

}  // namespace

bool LinuxPermissions::screenRecording() {
  xcb_connection_t* c = x_.get();
  if (!c) return false;
  // One pixel at the root's origin, with all planes, is enough to learn whether the server answers
  // a capture.
  xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x_.root(), 0, 0, 1, 1, ~0u);
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* image = awaitReply<xcb_get_image_reply_t>(c, cookie, &error);
  // Error and reply are both malloc memory owned by the caller; whichever is null is harmless to
  // free.
  std::free(error);
  bool captured = image != nullptr;
  std::free(image);
  return captured;
}

bool LinuxPermissions::haveXTest() {
  xcb_connection_t* c = x_.get();
  if (!c) return false;
  // xcb owns this reply and keeps it cached, so it must not be freed.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, xTest().id);
  return extension && extension->present;
}

bool LinuxPermissions::accessibility() {
  if (!haveXTest()) return false;
  std::string address = sessionBusAddress();
  if (address.empty()) return false;
  BusConnection session(address);
  return session && registryAnswers(session);
}

bool LinuxPermissions::requestAccessibility() {
  std::string address = sessionBusAddress();
  if (!address.empty()) {
    BusConnection session(address);
    // Starts the launcher when it is not running yet, as asking for accessibility should.
    session.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                 g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr);
  }
  return accessibility();
}

std::string LinuxPermissions::sessionNote() {
  if (!waylandSession()) return {};
  const char* display = std::getenv("DISPLAY");
  return waylandSessionNote(display && *display);
}

}  // namespace zandrel::linux_x11
