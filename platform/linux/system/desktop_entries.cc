#include "platform/linux/system/desktop_entries.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zandrel::linux {

namespace {

namespace fs = std::filesystem;

std::string lowerAscii(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

timespec modifiedTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {-1, -1};
  return info.st_mtim;
}

bool operator!=(const timespec& a, const timespec& b) { return a.tv_sec != b.tv_sec || a.tv_nsec != b.tv_nsec; }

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
  for (const std::string& dir : listItems(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share", ':')) {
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
  // An entry rewritten in place (an editor saving over it, a package's configuration step) leaves
  // its folder's time alone: each file's own time is compared too, one stat call per entry (a few
  // hundred, well under a millisecond).
  for (const Folder& file : files_) {
    if (modifiedTime(file.path) != file.modified) return true;
  }
  return false;
}

void DesktopEntries::rebuild() {
  built_ = false;  // until every folder is read: a reader that throws leaves the index to be read again
  entries_.clear();
  byId_.clear();
  byClass_.clear();
  byProgram_.clear();
  folders_.clear();
  files_.clear();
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
      // The time is taken before the file is read, as for the folders.
      files_.push_back({file.string(), modifiedTime(file.string())});
      std::optional<DesktopEntry> entry = read_(file.string());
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

}  // namespace zandrel::linux
