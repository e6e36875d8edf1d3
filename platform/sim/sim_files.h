#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zandrel::sim {

// Files kept in memory: regular files with their bytes and mode, folders and symbolic links, all under
// absolute paths. The root and the temporary directory exist from the start. Creations and removals
// are recorded, and a creation can be refused.
class SimFiles : public Files {
public:
  SimFiles();

  CreateResult createExclusive(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode) override;
  std::optional<std::string> resolve(const std::string& path) override;
  bool remove(const std::string& path) override;
  std::string temporaryDirectory() override { return temporary_; }
  FileKind kind(const std::string& path) override;
  std::optional<std::vector<std::string>> list(const std::string& folder) override;
  std::optional<std::string> read(const std::string& path, uint64_t limit) override;
  std::optional<int64_t> modified(const std::string& path) override;

  // Test controls. Paths are absolute; parents are made as needed.
  void addFile(const std::string& path, std::string bytes, uint32_t mode = 0644);
  void addFolder(const std::string& path);
  void addLink(const std::string& path, std::string target);
  void setTemporaryDirectory(std::string path);
  // The next creations fail as a full disk would, leaving nothing behind.
  void refuseCreations(bool refuse) { refuseCreations_ = refuse; }
  // Bytes and mode of a regular file at exactly this path (links not followed).
  std::optional<std::string> contents(const std::string& path) const;
  std::optional<uint32_t> mode(const std::string& path) const;
  bool exists(const std::string& path) const;
  // Names directly in a folder (exact path), sorted.
  std::vector<std::string> names(const std::string& folder) const;

  // What was done, in order.
  std::vector<std::string> created;
  std::vector<std::string> removed;

private:
  struct File {
    std::string bytes;
    uint32_t mode;
  };
  // The path with ".", ".." and repeated "/" taken out, links not followed.
  static std::string normal(const std::string& path);
  static std::string parentOf(const std::string& path);
  std::optional<std::string> resolveWithin(const std::string& path, int depth);
  void touch(const std::string& path);

  std::map<std::string, File> files_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> links_;
  std::map<std::string, int64_t> modified_;
  int64_t changes_ = 0;
  std::string temporary_ = "/tmp";
  bool refuseCreations_ = false;
};

}  // namespace zandrel::sim
