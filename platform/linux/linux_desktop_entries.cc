#include "platform/linux/linux_desktop_entries.h"

#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace zandrel::linux_x11 {

namespace {

namespace fs = std::filesystem;

std::string keyString(GKeyFile* file, const char* key, bool localised) {
  gchar* value = localised ? g_key_file_get_locale_string(file, "Desktop Entry", key, nullptr, nullptr)
                           : g_key_file_get_string(file, "Desktop Entry", key, nullptr);
  std::string out = value ? value : "";
  g_free(value);
  return out;
}

bool keyBool(GKeyFile* file, const char* key) {
  return g_key_file_get_boolean(file, "Desktop Entry", key, nullptr) == TRUE;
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

bool readEntry(const fs::path& file, DesktopEntry& entry) {
  GKeyFile* keys = g_key_file_new();
  bool ok = g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, nullptr) &&
            keyString(keys, "Type", false) == "Application" && !keyBool(keys, "Hidden");
  if (ok) {
    entry.path = file.string();
    entry.name = keyString(keys, "Name", true);
    entry.startupWmClass = keyString(keys, "StartupWMClass", false);
    entry.program = programOf(keyString(keys, "Exec", false));
    entry.noDisplay = keyBool(keys, "NoDisplay");
  }
  g_key_file_free(keys);
  return ok && !entry.name.empty();
}

}  // namespace

std::vector<std::string> applicationFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome) {
    folders.push_back(std::string(dataHome) + "/applications");
  } else if (home && *home) {
    folders.push_back(std::string(home) + "/.local/share/applications");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty()) folders.push_back(dir + "/applications");
  }
  return folders;
}

std::vector<std::pair<std::string, std::time_t>> DesktopEntries::signature() {
  std::vector<std::pair<std::string, std::time_t>> out;
  for (const std::string& folder : applicationFolders()) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_directory(error)) continue;
      struct stat info {};
      if (::stat(it->path().c_str(), &info) == 0) out.emplace_back(it->path().string(), info.st_mtime);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) out.emplace_back(folder, info.st_mtime);
  }
  return out;
}

void DesktopEntries::rebuild() {
  entries_.clear();
  byId_.clear();
  for (const std::string& folder : applicationFolders()) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path& file = it->path();
      if (file.extension() != ".desktop" || !it->is_regular_file(error)) continue;
      std::string id = fs::relative(file, folder, error).string();
      for (char& c : id) c = c == '/' ? '-' : c;
      // The first folder that has an id wins, also when its entry is hidden.
      if (byId_.count(id)) continue;
      DesktopEntry entry;
      entry.id = id;
      byId_[id] = entries_.size();
      if (readEntry(file, entry)) {
        entries_.push_back(std::move(entry));
      } else {
        byId_[id] = SIZE_MAX;
      }
    }
  }
}

const std::vector<DesktopEntry>& DesktopEntries::all() {
  auto now = signature();
  if (now != signature_) {
    signature_ = std::move(now);
    rebuild();
  }
  return entries_;
}

const DesktopEntry* DesktopEntries::byId(const std::string& id) {
  all();
  auto it = byId_.find(id);
  if (it == byId_.end() || it->second == SIZE_MAX) return nullptr;
  return &entries_[it->second];
}

}  // namespace zandrel::linux_x11
