#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zandrel::linux::gnome {

// A GVariant this code holds a reference on.
struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// The object path of a reply of type "(o)"; "" for none.
std::string objectPathOf(const Variant& reply);

// Milliseconds on the steady clock, for the sessions' idle times.
int64_t steadyMs();

// The session bus, over GIO, with calls that give up after a bounded time. Signals are delivered on
// a main context of this object's own, which nothing iterates in the background: they are taken in
// by pump() and wait(), so handlers run on the thread that asks, between calls, and never while the
// caller holds state half changed. Connecting is lazy and retried after the bus went away.
class Bus {
public:
  // The session bus; or the bus at the address the function tells (asked again at each reconnection).
  Bus();
  explicit Bus(std::function<std::string()> address);
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // The connection; nullptr when there is no session bus (sessionBusAddress() is empty or refuses).
  GDBusConnection* connection();
  // Calls the method and returns its reply, or nullptr with the reason in *error (when given). Takes
  // a floating params reference (nullptr for none); a params value the caller holds stays the caller's.
  Variant call(const char* name, const char* path, const char* interface, const char* method, GVariant* params,
               const char* replyType, int timeoutMs, std::string* error = nullptr);
  // As call(), for a method that answers with one file descriptor ("(h)"): the descriptor, the
  // caller's to close, or -1 with the reason in *error.
  int callForFd(const char* name, const char* path, const char* interface, const char* method, GVariant* params,
                int timeoutMs, std::string* error = nullptr);
  // The property's value, or nullptr when it cannot be read.
  Variant property(const char* name, const char* path, const char* interface, const char* property, int timeoutMs);
  // Whether the name has an owner on the bus now; starts no service.
  bool nameHasOwner(const char* name, int timeoutMs);

  using Handler = std::function<void(GVariant* parameters)>;
  // Calls handler with each signal of that member from that sender and object (nullptr: any),
  // delivered by pump() and wait(). Returns an id for unsubscribe(); 0 without a bus.
  unsigned subscribe(const char* sender, const char* interface, const char* member, const char* path,
                     Handler handler);
  void unsubscribe(unsigned id);
  // Runs the handlers of the signals that arrived.
  void pump();
  // Runs handlers as signals arrive until done() is true or limitMs passed; returns done().
  bool wait(const std::function<bool()>& done, int limitMs);

private:
  struct Subscription;
  static void deliver(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, gpointer);
  static void release(gpointer data);

  std::function<std::string()> address_;
  std::mutex mutex_;
  GMainContext* context_;
  GDBusConnection* connection_ = nullptr;
};

}  // namespace zandrel::linux::gnome
