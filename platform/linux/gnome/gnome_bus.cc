#include "platform/linux/gnome/gnome_bus.h"

#include <gio/gunixfdlist.h>

#include <chrono>

#include "platform/linux/system/session_bus_address.h"

namespace zandrel::linux::gnome {

std::string objectPathOf(const Variant& reply) {
  const char* path = nullptr;
  if (reply) g_variant_get(reply.get(), "(&o)", &path);
  return path ? path : "";
}

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Bus::Subscription {
  Handler handler;
};

Bus::Bus() : Bus(sessionBusAddress) {}

Bus::Bus(std::function<std::string()> address) : address_(std::move(address)), context_(g_main_context_new()) {}

Bus::~Bus() {
  if (connection_) g_object_unref(connection_);
  // Pending releases of subscriptions run here, before the context goes.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_unref(context_);
}

GDBusConnection* Bus::connection() {
  std::lock_guard lock(mutex_);
  if (connection_ && g_dbus_connection_is_closed(connection_)) {
    g_object_unref(connection_);
    connection_ = nullptr;
  }
  if (connection_) return connection_;
  std::string address = address_();
  if (address.empty()) return nullptr;
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
  if (error) g_error_free(error);
  // A bus that goes away must not end the program (GIO's default for the shared connection).
  if (connection_) g_dbus_connection_set_exit_on_close(connection_, FALSE);
  return connection_;
}

Variant Bus::call(const char* name, const char* path, const char* interface, const char* method, GVariant* params,
                  const char* replyType, int timeoutMs, std::string* error) {
  GDBusConnection* bus = connection();
  if (!bus) {
    if (params) g_variant_unref(g_variant_ref_sink(params));
    if (error) *error = "no session bus";
    return nullptr;
  }
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, params,
                                                replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr, &failure);
  if (failure) {
    if (error) {
      gchar* remote = g_dbus_error_get_remote_error(failure);
      g_dbus_error_strip_remote_error(failure);
      *error = std::string(remote ? remote : "") + (remote ? ": " : "") + failure->message;
      g_free(remote);
    }
    g_error_free(failure);
  }
  return Variant(reply);
}

int Bus::callForFd(const char* name, const char* path, const char* interface, const char* method, GVariant* params,
                   int timeoutMs, std::string* error) {
  GDBusConnection* bus = connection();
  if (!bus) {
    if (params) g_variant_unref(g_variant_ref_sink(params));
    if (error) *error = "no session bus";
    return -1;
  }
  GError* failure = nullptr;
  GUnixFDList* fds = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(bus, name, path, interface, method, params,
                                                                  G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                                  timeoutMs, nullptr, &fds, nullptr, &failure);
  int fd = -1;
  if (reply) {
    int32_t index = -1;
    g_variant_get(reply, "(h)", &index);
    if (fds && index >= 0 && index < g_unix_fd_list_get_length(fds)) fd = g_unix_fd_list_get(fds, index, &failure);
    g_variant_unref(reply);
    if (fd < 0 && !failure && error) *error = "the reply carried no file descriptor";
  }
  if (fds) g_object_unref(fds);
  if (failure) {
    if (error) *error = failure->message;
    g_error_free(failure);
  }
  return fd;
}

Variant Bus::property(const char* name, const char* path, const char* interface, const char* property,
                      int timeoutMs) {
  Variant reply = call(name, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, property),
                       "(v)", timeoutMs);
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  return Variant(value);
}

bool Bus::nameHasOwner(const char* name, int timeoutMs) {
  Variant reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                       g_variant_new("(s)", name), "(b)", timeoutMs);
  gboolean has = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &has);
  return has;
}

void Bus::deliver(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                  gpointer data) {
  static_cast<Subscription*>(data)->handler(parameters);
}

void Bus::release(gpointer data) { delete static_cast<Subscription*>(data); }

unsigned Bus::subscribe(const char* sender, const char* interface, const char* member, const char* path,
                        Handler handler) {
  GDBusConnection* bus = connection();
  if (!bus) return 0;
  // GIO delivers a subscription's signals on the context that is the thread's default when it is made.
  g_main_context_push_thread_default(context_);
  unsigned id = g_dbus_connection_signal_subscribe(bus, sender, interface, member, path, nullptr,
                                                   G_DBUS_SIGNAL_FLAGS_NONE, &Bus::deliver,
                                                   new Subscription{std::move(handler)}, &Bus::release);
  g_main_context_pop_thread_default(context_);
  return id;
}

void Bus::unsubscribe(unsigned id) {
  std::lock_guard lock(mutex_);
  if (id != 0 && connection_) g_dbus_connection_signal_unsubscribe(connection_, id);
}

void Bus::pump() {
  while (g_main_context_iteration(context_, FALSE)) {
  }
}

bool Bus::wait(const std::function<bool()>& done, int limitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  pump();
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    // A time-out source bounds the blocking iteration; signals wake it earlier.
    GSource* timer = g_timeout_source_new(static_cast<guint>(left));
    g_source_set_callback(timer, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timer, context_);
    g_main_context_iteration(context_, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    pump();
  }
  return true;
}

}  // namespace zandrel::linux::gnome
