#include "platform/linux/gnome/accessible_focus.h"

#include <string>
#include <utility>
#include <vector>

namespace zandrel::linux::gnome {

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
// An application that does not answer within this is not the one the user is typing into.
constexpr int kCallMs = 500;
// AT-SPI's state ACTIVE: bit 1 of the first word of GetState's set.
constexpr uint32_t kActiveBit = 1u << 1;

std::vector<std::pair<std::string, std::string>> children(Bus& bus, const std::string& name, const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  Variant reply = bus.call(name.c_str(), path.c_str(), kAccessible, "GetChildren", nullptr, "(a(so))", kCallMs);
  if (!reply) return out;
  GVariantIter* list = nullptr;
  g_variant_get(reply.get(), "(a(so))", &list);
  const char *child = nullptr, *object = nullptr;
  while (g_variant_iter_next(list, "(&s&o)", &child, &object)) out.emplace_back(child, object);
  g_variant_iter_free(list);
  return out;
}

}  // namespace

AccessibleFocus::AccessibleFocus(Bus& session)
    : session_(session), accessibility_([this] {
        Variant reply = session_.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, "(s)",
                                      kCallMs);
        const char* address = nullptr;
        if (reply) g_variant_get(reply.get(), "(&s)", &address);
        return std::string(address ? address : "");
      }) {}

int32_t AccessibleFocus::activePid() {
  for (const auto& [app, root] :
       children(accessibility_, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")) {
    for (const auto& [name, path] : children(accessibility_, app, root)) {
      Variant state = accessibility_.call(name.c_str(), path.c_str(), kAccessible, "GetState", nullptr, "(au)", kCallMs);
      if (!state) continue;
      GVariant* words = g_variant_get_child_value(state.get(), 0);
      guint32 first = 0;
      if (g_variant_n_children(words) > 0) g_variant_get_child(words, 0, "u", &first);
      g_variant_unref(words);
      if (!(first & kActiveBit)) continue;
      Variant pid = accessibility_.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), "(u)", kCallMs);
      guint32 found = 0;
      if (pid) g_variant_get(pid.get(), "(u)", &found);
      if (found > 0 && found <= INT32_MAX) return static_cast<int32_t>(found);
    }
  }
  return 0;
}

}  // namespace zandrel::linux::gnome
