#include "platform/linux/linux_desktop_entries.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <sstream>

namespace zandrel::linux_x11 {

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

std::vector<std::string> split(const char* text, char separator) {
  std::vector<std::string> out;
  std::stringstream in(text ? text : "");
  for (std::string piece; std::getline(in, piece, separator);) {
    if (!piece.empty()) out.push_back(piece);
  }
  return out;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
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
  std::vector<std::string> current = split(std::getenv("XDG_CURRENT_DESKTOP"), ':');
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

timespec modifiedTime(const std::string& path) {
  struct stat info {};
  // A missing folder keeps comparing equal to its recorded {-1, -1}, so its absence alone does not
  // make the index stale, while its creation does.
  if (::stat(path.c_str(), &info) != 0) return {-1, -1};
  return info.st_mtim;
}

bool operator!=(const timespec& a, const timespec& b) { return a.tv_sec != b.tv_sec || a.tv_nsec != b.tv_nsec; }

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
  for (const std::string& dir : split(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share", ':')) {
    folders.push_back(dir + "/applications");
  }
  return folders;
}

// A new or removed entry changes its folder's modification time; so does a new sub-folder, which
// the next rebuild then watches too.
bool DesktopEntries::stale() {
  if (!built_) return true;
  if (applicationFolders() != roots_) return true;
  for (const Folder& folder : folders_) {
    if (modifiedTime(folder.path) != folder.modified) return true;
  }
  return false;
}

void DesktopEntries::rebuild() {
  entries_.clear();
  byId_.clear();
  byClass_.clear();
  byProgram_.clear();
  folders_.clear();
  roots_ = applicationFolders();
  for (const std::string& root : roots_) {
    // The time is taken before the folder is read, so a change while reading shows up next time.
    folders_.push_back({root, modifiedTime(root)});
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      const fs::path& file = it->path();
      if (it->is_directory(error)) {
        folders_.push_back({file.string(), modifiedTime(file.string())});
        continue;
      }
      if (file.extension() != ".desktop") continue;
      std::string id = fs::relative(file, root, error).string();
      for (char& c : id) c = c == '/' ? '-' : c;
      if (byId_.count(id)) continue;
      std::optional<DesktopEntry> entry = readDesktopEntry(file.string());
      byId_[id] = entry ? entries_.size() : SIZE_MAX;
      if (!entry) continue;
      entry->id = id;
      byClass_.try_emplace(lowerAscii(entry->startupWmClass), entries_.size());
      byProgram_.try_emplace(entry->program, entries_.size());
      entries_.push_back(std::move(*entry));
    }
  }
  built_ = true;
  ++rebuilds_;
}

void DesktopEntries::refresh() {
  if (stale()) rebuild();
}

const DesktopEntry* DesktopEntries::byId(const std::string& id) const {
  auto it = byId_.find(id);
  return it == byId_.end() || it->second == SIZE_MAX ? nullptr : &entries_[it->second];
}

const DesktopEntry* DesktopEntries::byWindowClass(const std::string& wmClass, const std::string& wmInstance) const {
  // The lowest position wins, not the class name: a class match at 5 and an instance match at 2
  // give entry 2.
  size_t best = SIZE_MAX;
  for (const std::string& name : {wmClass, wmInstance}) {
    auto it = name.empty() ? byClass_.end() : byClass_.find(lowerAscii(name));
    if (it != byClass_.end()) best = std::min(best, it->second);
  }
  return best == SIZE_MAX ? nullptr : &entries_[best];
}

const DesktopEntry* DesktopEntries::byProgram(const std::string& program) const {
  if (program.empty()) return nullptr;
  auto it = byProgram_.find(program);
  return it == byProgram_.end() ? nullptr : &entries_[it->second];
}

}  // namespace zandrel::linux_x11
