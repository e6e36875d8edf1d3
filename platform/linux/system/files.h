#pragma once

#include "platform/files.h"

namespace zandrel::linux {

// Files on the local disk through POSIX calls.
class LinuxFiles : public Files {
public:
  CreateResult createExclusive(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode) override;
  std::optional<std::string> resolve(const std::string& path) override;
  bool remove(const std::string& path) override;
  // $TMPDIR, else $XDG_RUNTIME_DIR, else /tmp; a variable counts only when it holds an absolute path.
  std::string temporaryDirectory() override;
  FileKind kind(const std::string& path) override;
  std::optional<std::vector<std::string>> list(const std::string& folder) override;
  std::optional<std::string> read(const std::string& path, uint64_t limit) override;
  std::optional<int64_t> modified(const std::string& path) override;
};

}  // namespace zandrel::linux
