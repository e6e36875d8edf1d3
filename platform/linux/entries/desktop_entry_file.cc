#include "platform/linux/system/desktop_entries.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// Reading one desktop entry with GLib's key-file parser, which knows the format's escapes and
// localised keys, and its shell-quoting rules for Exec. Only the session module and zandrel-open link
// it; the server's index of entries reads files through the module.

namespace zandrel::linux {

namespace {

namespace fs = std::filesystem;

constexpr const char* kGroup = "Desktop Entry";

std::string keyString(GKeyFile* file, const char* key, bool localised) {
  gchar* value = localised ? g_key_file_get_locale_string(file, kGroup, key, nullptr, nullptr)
                           : g_key_file_get_string(file, kGroup, key, nullptr);
  std::string out = value ? value : "";
  g_free(value);
  return out;
}

bool keyBool(GKeyFile* file, const char* key) { return g_key_file_get_boolean(file, kGroup, key, nullptr) == TRUE; }

std::vector<std::string> keyList(GKeyFile* file, const char* key) {
  std::vector<std::string> out;
  gchar** values = g_key_file_get_string_list(file, kGroup, key, nullptr, nullptr);
  for (gchar** value = values; value && *value; ++value) out.emplace_back(*value);
  g_strfreev(values);
  return out;
}

// The program Exec starts, without its folder; "env VAR=value program" counts as program.
std::string programOf(const std::string& exec) {
  gint argc = 0;
  gchar** argv = nullptr;
  std::string program;
  if (g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) {
    int i = 0;
    if (i < argc && fs::path(argv[i]).filename() == "env") {
      ++i;
      while (i < argc && std::string(argv[i]).find('=') != std::string::npos) ++i;
    }
    if (i < argc) program = fs::path(argv[i]).filename().string();
    g_strfreev(argv);
  }
  return program;
}

// OnlyShowIn and NotShowIn name desktops; XDG_CURRENT_DESKTOP lists the ones this session is.
bool meantForThisDesktop(GKeyFile* keys) {
  std::vector<std::string> current = listItems(std::getenv("XDG_CURRENT_DESKTOP"), ':');
  auto named = [&](const std::vector<std::string>& list) {
    for (const std::string& desktop : current) {
      for (const std::string& item : list) {
        if (item == desktop) return true;
      }
    }
    return false;
  };
  std::vector<std::string> only = keyList(keys, "OnlyShowIn");
  if (!only.empty() && !named(only)) return false;
  return !named(keyList(keys, "NotShowIn"));
}

bool programPresent(const std::string& tryExec) {
  if (tryExec.empty()) return true;
  if (tryExec.find('/') != std::string::npos) return access(tryExec.c_str(), X_OK) == 0;
  gchar* found = g_find_program_in_path(tryExec.c_str());
  g_free(found);
  return found != nullptr;
}

void fillEntry(GKeyFile* keys, DesktopEntry& entry) {
  entry.name = keyString(keys, "Name", true);
  entry.startupWmClass = keyString(keys, "StartupWMClass", false);
  entry.exec = keyString(keys, "Exec", false);
  entry.program = programOf(entry.exec);
  entry.icon = keyString(keys, "Icon", false);
  entry.terminal = keyBool(keys, "Terminal");
  entry.noDisplay = keyBool(keys, "NoDisplay");
  entry.shown = !entry.noDisplay && meantForThisDesktop(keys) && programPresent(keyString(keys, "TryExec", false));
}

}  // namespace

std::optional<DesktopEntry> readDesktopEntry(const std::string& path) {
  GKeyFile* keys = g_key_file_new();
  std::optional<DesktopEntry> entry;
  if (g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, nullptr) &&
      keyString(keys, "Type", false) == "Application" && !keyBool(keys, "Hidden")) {
    entry.emplace();
    entry->path = path;
    fillEntry(keys, *entry);
    if (entry->name.empty()) entry.reset();
  }
  g_key_file_free(keys);
  return entry;
}

}  // namespace zandrel::linux
