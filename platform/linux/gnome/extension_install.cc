#include "platform/linux/gnome/extension_install.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/linux/gnome/gnome_bus.h"

namespace zandrel::linux::gnome {

namespace fs = std::filesystem;

namespace {

int major(const std::string& version) {
  try {
    return std::stoi(version);
  } catch (const std::exception&) {
    return -1;
  }
}

std::vector<std::string> shellVersionsOf(const fs::path& metadata) {
  std::ifstream in(metadata);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  std::vector<std::string> versions;
  if (!parsed.is_object()) return versions;
  auto listed = parsed.find("shell-version");
  if (listed == parsed.end() || !listed->is_array()) return versions;
  for (const auto& v : *listed) {
    if (v.is_string()) versions.push_back(v.get<std::string>());
  }
  return versions;
}

// Adds the extension to the shell's enabled-extensions, and lets user extensions run; false when the
// shell's settings schema is not installed.
bool enableInSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.shell", TRUE) : nullptr;
  if (!schema) return false;
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  gchar** enabled = g_settings_get_strv(settings, "enabled-extensions");
  std::vector<const gchar*> next;
  bool there = false;
  for (gchar** e = enabled; e && *e; ++e) {
    there = there || std::string(*e) == kExtensionUuid;
    next.push_back(*e);
  }
  if (!there) next.push_back(kExtensionUuid);
  next.push_back(nullptr);
  bool ok = g_settings_set_strv(settings, "enabled-extensions", next.data());
  if (g_settings_schema_has_key(schema, "disable-user-extensions")) {
    ok = g_settings_set_boolean(settings, "disable-user-extensions", FALSE) && ok;
  }
  g_settings_sync();
  g_strfreev(enabled);
  g_object_unref(settings);
  g_settings_schema_unref(schema);
  return ok;
}

}  // namespace

std::optional<ExtensionVariant> variantFor(const std::vector<ExtensionVariant>& variants,
                                           const std::string& shellVersion) {
  int shell = major(shellVersion);
  if (shell < 0) return std::nullopt;
  const ExtensionVariant* best = nullptr;
  int bestTop = -1;
  for (const ExtensionVariant& v : variants) {
    int top = -1;
    for (const std::string& listed : v.versions) {
      int m = major(listed);
      if (m == shell) return v;
      if (m < shell) top = std::max(top, m);
    }
    if (top > bestTop) {
      bestTop = top;
      best = &v;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

std::vector<ExtensionVariant> packagedVariants() {
  std::vector<fs::path> roots;
  if (const char* override = std::getenv("ZANDREL_GNOME_SHELL_EXTENSIONS"); override && *override) {
    roots.emplace_back(override);
  } else {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
      roots.push_back(self.parent_path().parent_path() / "share" / "zandrel" / "gnome-shell");
      // A build tree stages them beside the program.
      roots.push_back(self.parent_path() / "gnome-shell");
    }
  }
  std::vector<ExtensionVariant> out;
  for (const fs::path& root : roots) {
    std::error_code error;
    for (const fs::directory_entry& variant : fs::directory_iterator(root, error)) {
      fs::path folder = variant.path() / kExtensionUuid;
      if (!fs::exists(folder / "metadata.json", error)) continue;
      out.push_back({folder.string(), shellVersionsOf(folder / "metadata.json")});
    }
    if (!out.empty()) break;
  }
  std::sort(out.begin(), out.end(), [](const ExtensionVariant& a, const ExtensionVariant& b) { return a.folder < b.folder; });
  return out;
}

std::string userExtensionFolder() {
  fs::path data;
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) {
    data = home;
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    data = fs::path(user) / ".local" / "share";
  } else {
    return "";
  }
  return (data / "gnome-shell" / "extensions" / kExtensionUuid).string();
}

std::string installExtension(const std::string& shellVersion) {
  std::vector<ExtensionVariant> variants = packagedVariants();
  if (variants.empty()) return "the desk-windows extension is not installed with Zandrel Desktop (its package's share/zandrel/gnome-shell is missing)";
  std::optional<ExtensionVariant> variant = variantFor(variants, shellVersion);
  if (!variant) return "none of the packaged desk-windows extensions is made for GNOME Shell " + shellVersion;
  std::string target = userExtensionFolder();
  if (target.empty()) return "there is no home folder to install the extension into";
  std::error_code error;
  fs::remove_all(target, error);
  fs::create_directories(target, error);
  if (!error) fs::copy(variant->folder, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  if (error) return "the extension could not be copied to " + target + ": " + error.message();
  // A shell that already knows the extension (it was there at login) enables it at once; one that does
  // not takes it from its settings at the next login.
  Bus bus;
  Variant enabled = bus.call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions", "EnableExtension",
                             g_variant_new("(s)", kExtensionUuid), "(b)", 5000);
  bool settings = enableInSettings();
  gboolean now = FALSE;
  if (enabled) g_variant_get(enabled.get(), "(b)", &now);
  if (!now && !settings) return "the extension was copied but could not be enabled (GNOME Shell's settings schema is missing)";
  return "";
}

}  // namespace zandrel::linux::gnome
