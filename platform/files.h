#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zandrel {

// What a path names, links followed.
enum class FileKind { kMissing, kRegular, kDirectory, kOther };

// How creating a file that must not exist yet ended.
enum class CreateResult { kCreated, kExists, kFailed };

// The files the tool server touches: the picture copies of captures and the application folders.
// Abstract so that the simulated desktop can keep files in memory, record writes and refuse one.
class Files {
public:
  virtual ~Files() = default;

  // Creates path holding bytes, only when nothing exists there yet (no file is reused and no link
  // followed), with exactly this permission mode whatever the umask. Nothing is left behind when it
  // fails.
  virtual CreateResult createExclusive(const std::string& path, std::span<const uint8_t> bytes,
                                       uint32_t mode) = 0;
  // The absolute path with every link, "." and ".." resolved; nothing when it does not exist.
  virtual std::optional<std::string> resolve(const std::string& path) = 0;
  // Removes one file (never a folder); false when nothing was removed.
  virtual bool remove(const std::string& path) = 0;
  // The user's folder for temporary files: absolute, without a trailing "/".
  virtual std::string temporaryDirectory() = 0;
  virtual FileKind kind(const std::string& path) = 0;
  // The entry names of a folder, without "." and "..", in no particular order; nothing when the
  // folder cannot be read.
  virtual std::optional<std::vector<std::string>> list(const std::string& folder) = 0;
  // A whole regular file of at most limit bytes; nothing when it is larger or cannot be read.
  virtual std::optional<std::string> read(const std::string& path, uint64_t limit) = 0;
  // When the file or folder last changed, in nanoseconds of the system's clock; nothing when missing.
  virtual std::optional<int64_t> modified(const std::string& path) = 0;
};

}  // namespace zandrel
