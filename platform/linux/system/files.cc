#include "platform/linux/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace zandrel::linux {

namespace {

// Writes all bytes, retrying short and interrupted writes.
bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n > 0) written += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else return false;
  }
  return true;
}

}  // namespace

CreateResult LinuxFiles::createExclusive(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
  if (fd < 0) return errno == EEXIST ? CreateResult::kExists : CreateResult::kFailed;
  // The mode given to open is narrowed by the umask; the caller asked for exactly this one.
  bool ok = ::fchmod(fd, mode & 07777) == 0 && writeAll(fd, bytes);
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(path.c_str());
  return ok ? CreateResult::kCreated : CreateResult::kFailed;
}

std::optional<std::string> LinuxFiles::resolve(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool LinuxFiles::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string LinuxFiles::temporaryDirectory() {
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') continue;
    std::string directory = value;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
  }
  return "/tmp";
}

FileKind LinuxFiles::kind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKind::kMissing;
  if (S_ISREG(info.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(info.st_mode)) return FileKind::kDirectory;
  return FileKind::kOther;
}

std::optional<std::vector<std::string>> LinuxFiles::list(const std::string& folder) {
  struct Close {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, Close> dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

std::optional<std::string> LinuxFiles::read(const std::string& path, uint64_t limit) {
  // Non-blocking, so that a FIFO named here cannot stall the server; only regular files are read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> contents;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= limit) {
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    while (true) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0 && bytes.size() + static_cast<size_t>(n) <= limit) bytes.append(buffer, static_cast<size_t>(n));
      else if (n < 0 && errno == EINTR) continue;
      else { ok = n == 0; break; }
    }
    if (ok) contents = std::move(bytes);
  }
  ::close(fd);
  return contents;
}

std::optional<int64_t> LinuxFiles::modified(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

}  // namespace zandrel::linux
