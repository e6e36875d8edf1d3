#include "platform/linux/gnome/portal_variants.h"

namespace zandrel::linux::gnome {

namespace {

// RemoteDesktop's device types, ScreenCast's source types and cursor modes.
constexpr uint32_t kKeyboard = 1, kPointer = 2;
constexpr uint32_t kMonitor = 1;
constexpr uint32_t kCursorHidden = 1;
// persist_mode: kept until the user revokes it.
constexpr uint32_t kPersistUntilRevoked = 2;

void addToken(GVariantBuilder* options, const std::string& token) {
  g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
}

std::string stringOf(GVariant* results, const char* key) {
  if (!results || !g_variant_is_of_type(results, G_VARIANT_TYPE_VARDICT)) return "";
  GVariant* value = g_variant_lookup_value(results, key, nullptr);
  if (!value) return "";
  std::string out;
  // The portal documents the session handle as a string holding an object path; either is taken.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    out = g_variant_get_string(value, nullptr);
  }
  g_variant_unref(value);
  return out;
}

}  // namespace

std::string requestPath(const std::string& uniqueName, const std::string& token) {
  std::string sender = uniqueName.starts_with(':') ? uniqueName.substr(1) : uniqueName;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

GVariant* createSessionParams(const std::string& token, const std::string& sessionToken) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  addToken(&options, token);
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
  return g_variant_new("(a{sv})", &options);
}

GVariant* selectDevicesParams(const std::string& session, const std::string& token, const std::string& restoreToken) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  addToken(&options, token);
  g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kKeyboard | kPointer));
  g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
  if (!restoreToken.empty()) {
    g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(restoreToken.c_str()));
  }
  return g_variant_new("(oa{sv})", session.c_str(), &options);
}

GVariant* selectSourcesParams(const std::string& session, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  addToken(&options, token);
  g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kMonitor));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(kCursorHidden));
  return g_variant_new("(oa{sv})", session.c_str(), &options);
}

GVariant* startParams(const std::string& session, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  addToken(&options, token);
  return g_variant_new("(osa{sv})", session.c_str(), "", &options);
}

std::string sessionHandleOf(GVariant* results) { return stringOf(results, "session_handle"); }

std::string restoreTokenOf(GVariant* results) { return stringOf(results, "restore_token"); }

std::vector<PortalStream> portalStreamsOf(GVariant* results) {
  std::vector<PortalStream> out;
  if (!results || !g_variant_is_of_type(results, G_VARIANT_TYPE_VARDICT)) return out;
  GVariant* streams = g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
  if (!streams) return out;
  GVariantIter iter;
  g_variant_iter_init(&iter, streams);
  uint32_t node = 0;
  GVariant* properties = nullptr;
  while (g_variant_iter_next(&iter, "(u@a{sv})", &node, &properties)) {
    PortalStream stream{node, std::nullopt};
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (g_variant_lookup(properties, "position", "(ii)", &x, &y) &&
        g_variant_lookup(properties, "size", "(ii)", &width, &height) && width > 0 && height > 0) {
      stream.place = Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                          static_cast<double>(height)};
    }
    g_variant_unref(properties);
    out.push_back(stream);
  }
  g_variant_unref(streams);
  return out;
}

std::vector<CastStream> castStreams(const std::vector<PortalStream>& streams, const MonitorLayout& layout) {
  std::vector<CastStream> out;
  const std::vector<Monitor>& monitors = layout.monitors();
  size_t unplaced = 0;
  for (const PortalStream& s : streams) {
    const Monitor* monitor = nullptr;
    if (s.place) {
      for (const Monitor& m : monitors) {
        if (m.logical.origin() == s.place->origin()) monitor = &m;
      }
    } else if (unplaced < monitors.size()) {
      monitor = &monitors[unplaced++];
    }
    CastStream cast;
    cast.node = s.node;
    cast.path = std::to_string(s.node);
    if (monitor) {
      cast.connector = monitor->connector;
      cast.logical = monitor->logical;
      cast.density = monitor->density();
    } else if (s.place) {
      cast.logical = *s.place;
    } else {
      continue;  // neither a place nor a monitor: input could not be aimed at it
    }
    out.push_back(cast);
  }
  return out;
}

}  // namespace zandrel::linux::gnome
