#include "platform/linux/gnome/shell_windows.h"

#include <nlohmann/json.hpp>

namespace zandrel::linux::gnome {

namespace {

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kPath = "/org/zandrel/Desk";
constexpr const char* kInterface = "org.zandrel.Desk.Windows1";
constexpr uint32_t kVersion = 1;
// The shell answers from its main loop, between frames; a busy shell still answers within this.
constexpr int kCallMs = 2000;

std::optional<Rect> rectOf(const nlohmann::json& value) {
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  for (const auto& n : value) {
    if (!n.is_number()) return std::nullopt;
  }
  return Rect{value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>()};
}

template <typename T>
T field(const nlohmann::json& object, const char* name, T otherwise) {
  auto it = object.find(name);
  if (it == object.end()) return otherwise;
  if constexpr (std::is_same_v<T, std::string>) {
    return it->is_string() ? it->template get<std::string>() : otherwise;
  } else if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->template get<bool>() : otherwise;
  } else {
    return it->is_number_integer() ? it->template get<T>() : otherwise;
  }
}

}  // namespace

std::optional<std::vector<ShellWindow>> parseWindowList(const std::string& json) {
  nlohmann::json all = nlohmann::json::parse(json, nullptr, false);
  if (!all.is_array()) return std::nullopt;
  std::vector<ShellWindow> out;
  for (const auto& w : all) {
    if (!w.is_object()) continue;
    auto id = w.find("id");
    if (id == w.end() || !id->is_number_unsigned() || id->get<uint64_t>() == 0) continue;
    std::optional<Rect> frame = rectOf(w.value("frame", nlohmann::json()));
    if (!frame) continue;
    ShellWindow window;
    window.id = id->get<uint64_t>();
    window.frame = *frame;
    window.client = rectOf(w.value("client", nlohmann::json())).value_or(*frame);
    window.buffer = rectOf(w.value("buffer", nlohmann::json())).value_or(window.client);
    window.title = field<std::string>(w, "title", "");
    window.wmClass = field<std::string>(w, "wmClass", "");
    window.appId = field<std::string>(w, "appId", "");
    int64_t pid = field<int64_t>(w, "pid", 0);
    window.pid = pid > 0 && pid <= INT32_MAX ? static_cast<int32_t>(pid) : 0;
    window.focused = field<bool>(w, "focused", false);
    window.minimized = field<bool>(w, "minimized", false);
    window.skipTaskbar = field<bool>(w, "skipTaskbar", false);
    window.monitor = static_cast<int32_t>(field<int64_t>(w, "monitor", -1));
    window.type = field<std::string>(w, "type", "normal");
    out.push_back(std::move(window));
  }
  return out;
}

std::optional<std::vector<ShellWindow>> ShellWindows::list() {
  Variant reply = bus_.call(kShell, kPath, kInterface, "List", nullptr, "(s)", kCallMs);
  if (!reply) return std::nullopt;
  const char* json = nullptr;
  g_variant_get(reply.get(), "(&s)", &json);
  return parseWindowList(json ? json : "");
}

bool ShellWindows::activate(uint64_t id) {
  Variant reply = bus_.call(kShell, kPath, kInterface, "Activate", g_variant_new("(t)", id), "(b)", kCallMs);
  gboolean ok = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &ok);
  return ok;
}

bool ShellWindows::raise(uint64_t id) {
  Variant reply = bus_.call(kShell, kPath, kInterface, "Raise", g_variant_new("(t)", id), "(b)", kCallMs);
  gboolean ok = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &ok);
  return ok;
}

ExtensionState ShellWindows::state() {
  Variant version = bus_.property(kShell, kPath, kInterface, "Version", kCallMs);
  if (version && g_variant_is_of_type(version.get(), G_VARIANT_TYPE_UINT32)) {
    return g_variant_get_uint32(version.get()) == kVersion ? ExtensionState::Answers : ExtensionState::WrongVersion;
  }
  return bus_.nameHasOwner(kShell, kCallMs) ? ExtensionState::NotRunning : ExtensionState::NoShell;
}

std::string ShellWindows::shellVersion() {
  Variant version = bus_.property(kShell, "/org/gnome/Shell", "org.gnome.Shell", "ShellVersion", kCallMs);
  if (!version || !g_variant_is_of_type(version.get(), G_VARIANT_TYPE_STRING)) return "";
  return g_variant_get_string(version.get(), nullptr);
}

}  // namespace zandrel::linux::gnome

namespace zandrel::linux::gnome {

ExtensionInfo ShellWindows::extensionInfo() {
  // The shell's ExtensionState: 1 enabled, 2 disabled, 3 error, 4 out of date, 6 initialized, 99 uninstalled.
  constexpr double kEnabled = 1, kError = 3, kOutOfDate = 4, kUninstalled = 99;
  ExtensionInfo info;
  Variant reply = bus_.call(kShell, "/org/gnome/Shell", "org.gnome.Shell.Extensions", "GetExtensionInfo",
                            g_variant_new("(s)", "desk-windows@zandrel"), "(a{sv})", kCallMs);
  if (!reply) return info;
  GVariant* fields = g_variant_get_child_value(reply.get(), 0);
  double state = 0;
  info.known = g_variant_lookup(fields, "state", "d", &state) && state != kUninstalled;
  info.enabled = state == kEnabled;
  const char* error = nullptr;
  if (g_variant_lookup(fields, "error", "&s", &error) && error) info.error = error;
  if (state == kOutOfDate && info.error.empty()) info.error = "it is not made for this version of GNOME Shell";
  if (state != kError && state != kOutOfDate) info.error.clear();
  g_variant_unref(fields);
  return info;
}

}  // namespace zandrel::linux::gnome
