/*
 * Simulates a file system with maps keyed by normal absolute paths for files and links, and a set
 * for folders. Paths are read in two ways: normal() works on the text alone and serves the test
 * controls and remove, while resolve() walks the path piece by piece, follows links and serves
 * kind, list, read and modified. createExclusive uses both, the first for the path itself and the
 * second for its parent. Changes to files, folders and links are stamped by touch().
 */
#include "platform/sim/sim_files.h"

#include <algorithm>

namespace zandrel::sim {

namespace {

// Links followed in one resolution before it is taken for a loop, as a real system does.
constexpr int kMaxLinks = 40;

// Empty pieces are dropped, so "/a//b/" gives a and b. After the last slash find returns npos,
// which min turns into the end of the string.
std::vector<std::string> parts(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string join(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) out += "/" + piece;
  return out.empty() ? "/" : out;
}

}  // namespace

SimFiles::SimFiles() {
  // addFolder never inserts the root, which has no pieces, so it is put in here.
  folders_.insert("/");
  addFolder(temporary_);
}

std::string SimFiles::normal(const std::string& path) {
  std::vector<std::string> kept;
  for (const std::string& piece : parts(path)) {
    if (piece == ".") continue;
    if (piece == "..") {
      // At the root ".." has no effect: "/../a" becomes "/a". Elsewhere it cancels the piece
      // before it by text alone, even where that piece is a link.
      if (!kept.empty()) kept.pop_back();
    } else {
      kept.push_back(piece);
    }
  }
  return join(kept);
}

std::string SimFiles::parentOf(const std::string& path) {
  std::vector<std::string> pieces = parts(normal(path));
  if (!pieces.empty()) pieces.pop_back();
  return join(pieces);
}

std::optional<std::string> SimFiles::resolveWithin(const std::string& path, int depth) {
  // Each nested link adds one, so a link to itself gives up at depth 41 instead of recursing
  // forever.
  if (depth > kMaxLinks) return std::nullopt;
  std::vector<std::string> done;
  std::vector<std::string> todo = parts(path);
  for (size_t i = 0; i < todo.size(); ++i) {
    const std::string& piece = todo[i];
    if (piece == ".") continue;
    if (piece == "..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    done.push_back(piece);
    std::string here = join(done);
    if (auto link = links_.find(here); link != links_.end()) {
      // A relative target counts from the link's own folder: target "b" in a link at /a/l means
      // /a/b.
      std::string target = link->second.starts_with("/") ? link->second : parentOf(here) + "/" + link->second;
      std::optional<std::string> resolved = resolveWithin(target, depth + 1);
      if (!resolved) return std::nullopt;
      // The resolved target replaces the pieces walked so far, so a later ".." goes up from there:
      // with /l linking to /x/y, /l/../f means /x/f.
      done = parts(*resolved);
    } else if (!folders_.contains(here) && !(files_.contains(here) && i + 1 == todo.size())) {
      // Either nothing is there, or a regular file stands in the middle of the path.
      return std::nullopt;
    }
  }
  return join(done);
}

std::optional<std::string> SimFiles::resolve(const std::string& path) { return resolveWithin(path, 0); }

void SimFiles::touch(const std::string& path) {
  // A change counter serves as the time, so a later change always compares higher. The parent
  // folder gets the same number.
  modified_[path] = ++changes_;
  modified_[parentOf(path)] = changes_;
}

CreateResult SimFiles::createExclusive(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode) {
  std::string at = normal(path);
  // A link counts as taken even if its target is missing. The root is caught here too, so
  // parts(at).back() below has a piece to return.
  if (files_.contains(at) || folders_.contains(at) || links_.contains(at)) return CreateResult::kExists;
  std::optional<std::string> parent = resolve(parentOf(at));
  if (refuseCreations_ || !parent || !folders_.contains(*parent)) return CreateResult::kFailed;
  std::string placed = normal(*parent + "/" + parts(at).back());
  files_[placed] = File{std::string(bytes.begin(), bytes.end()), mode & 07777};
  // The recorded path is the one behind links in the parent: with /l linking to /x, creating /l/f
  // records /x/f.
  created.push_back(placed);
  touch(placed);
  return CreateResult::kCreated;
}

bool SimFiles::remove(const std::string& path) {
  std::string at = normal(path);
  // A link is removed without its target, and a folder yields false.
  bool gone = files_.erase(at) > 0 || links_.erase(at) > 0;
  if (gone) {
    removed.push_back(at);
    touch(at);
  }
  return gone;
}

FileKind SimFiles::kind(const std::string& path) {
  std::optional<std::string> at = resolve(path);
  if (!at) return FileKind::kMissing;
  // resolve() succeeds only for a folder or a file, so what is not a folder is a file.
  return folders_.contains(*at) ? FileKind::kDirectory : FileKind::kRegular;
}

std::optional<std::vector<std::string>> SimFiles::list(const std::string& folder) {
  std::optional<std::string> at = resolve(folder);
  if (!at || !folders_.contains(*at)) return std::nullopt;
  return names(*at);
}

std::optional<std::string> SimFiles::read(const std::string& path, uint64_t limit) {
  std::optional<std::string> at = resolve(path);
  if (!at) return std::nullopt;
  auto file = files_.find(*at);
  // A file over the limit gives nothing rather than a cut-off part; one exactly at the limit is
  // read.
  if (file == files_.end() || file->second.bytes.size() > limit) return std::nullopt;
  return file->second.bytes;
}

std::optional<int64_t> SimFiles::modified(const std::string& path) {
  std::optional<std::string> at = resolve(path);
  if (!at) return std::nullopt;
  auto it = modified_.find(*at);
  return it == modified_.end() ? 0 : it->second;
}

void SimFiles::addFolder(const std::string& path) {
  std::vector<std::string> done;
  for (const std::string& piece : parts(normal(path))) {
    done.push_back(piece);
    // Only a new folder is stamped; adding one that exists changes nothing.
    if (folders_.insert(join(done)).second) touch(join(done));
  }
}

void SimFiles::addFile(const std::string& path, std::string bytes, uint32_t mode) {
  std::string at = normal(path);
  addFolder(parentOf(at));
  files_[at] = File{std::move(bytes), mode};
  touch(at);
}

void SimFiles::addLink(const std::string& path, std::string target) {
  std::string at = normal(path);
  addFolder(parentOf(at));
  links_[at] = std::move(target);
  touch(at);
}

void SimFiles::setTemporaryDirectory(std::string path) { temporary_ = std::move(path); }

std::optional<std::string> SimFiles::contents(const std::string& path) const {
  auto file = files_.find(normal(path));
  if (file == files_.end()) return std::nullopt;
  return file->second.bytes;
}

std::optional<uint32_t> SimFiles::mode(const std::string& path) const {
  auto file = files_.find(normal(path));
  if (file == files_.end()) return std::nullopt;
  return file->second.mode;
}

bool SimFiles::exists(const std::string& path) const {
  std::string at = normal(path);
  return files_.contains(at) || folders_.contains(at) || links_.contains(at);
}

std::vector<std::string> SimFiles::names(const std::string& folder) const {
  std::string at = normal(folder);
  std::set<std::string> found;
  auto collect = [&](const std::string& path) {
    // parentOf("/") is "/" again, so without the first test the root would list itself.
    if (path != at && parentOf(path) == at) found.insert(parts(path).back());
  };
  for (const auto& [path, file] : files_) collect(path);
  for (const std::string& path : folders_) collect(path);
  for (const auto& [path, target] : links_) collect(path);
  return {found.begin(), found.end()};
}

}  // namespace zandrel::sim
