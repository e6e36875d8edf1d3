/*
 * Creates the PNG copies kept for text recognition and later decides whether a given path is one
 * of them. Both halves share the prefix and suffix constants, so a name made by the writer passes
 * the check that precedes deletion.
 */
#include "desk/screen/ocr_copy.h"

#include <string_view>

#include "desk/screen/image_libraries.h"

namespace zandrel {

namespace {

constexpr std::string_view kPrefix = "zandrel-ocr-";
constexpr std::string_view kSuffix = ".png";
// Screen pictures hold what the user sees, so nobody else may read them.
constexpr uint32_t kUserOnly = 0600;

}  // namespace

std::string newUuid() {
  const UuidLibrary& library = uuidLibrary();
  uuid_t uuid;
  library.generateRandom(uuid);
  // 36 characters and the terminating zero.
  char text[37];
  library.unparseUpper(uuid, text);
  return text;
}

std::optional<std::string> writeOcrCopy(Files& files, std::span<const uint8_t> png) {
  std::string directory = files.temporaryDirectory();
  std::string prefix = directory.ends_with('/') ? directory : directory + "/";
  // A random name is fresh in practice; a name that does exist is never reused, so try another.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string path = prefix + std::string(kPrefix) + newUuid() + std::string(kSuffix);
    CreateResult result = files.createExclusive(path, png, kUserOnly);
    if (result == CreateResult::kCreated) return path;
    // Another attempt helps against a taken name but not against a failed write, so that ends the
    // loop.
    if (result == CreateResult::kFailed) break;
  }
  return std::nullopt;
}

bool isOcrCopyName(const std::string& name) {
  // The shortest name accepted is "zandrel-ocr-.png", 16 characters.
  return name.size() >= kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

std::optional<std::string> captureFile(Files& files, const std::string& path) {
  std::optional<std::string> resolved = files.resolve(path);
  // The directory is resolved as well, so that the two compare equal when the temporary directory
  // is itself reached through a link.
  std::optional<std::string> directory = files.resolve(files.temporaryDirectory());
  if (!resolved || !directory) return std::nullopt;
  size_t slash = resolved->rfind('/');
  // For "/a.png" the part before the slash is empty, so the root is spelled out.
  std::string parent = slash == 0 ? "/" : resolved->substr(0, slash);
  if (parent != *directory || !isOcrCopyName(resolved->substr(slash + 1))) return std::nullopt;
  if (files.kind(*resolved) != FileKind::kRegular) return std::nullopt;
  return resolved;
}

}  // namespace zandrel
