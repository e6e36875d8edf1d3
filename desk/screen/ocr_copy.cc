#include "desk/screen/ocr_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstdlib>

namespace zandrel {

std::string temporaryDirectory() {
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') continue;
    std::string directory = value;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
  }
  return "/tmp";
}

std::string newUuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

bool writeExclusive(const std::string& path, std::span<const uint8_t> bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode asked for above is narrowed by the umask; the copy is the user's alone either way,
  // and this makes it readable and writable by the user whatever the umask.
  bool ok = fchmod(fd, 0600) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) done += static_cast<size_t>(wrote);
    else if (wrote < 0 && errno == EINTR) continue;
    else ok = false;
  }
  if (close(fd) != 0) ok = false;
  if (!ok) unlink(path.c_str());
  return ok;
}

std::optional<std::string> writeOcrCopy(std::span<const uint8_t> png, const std::string& directory) {
  std::string prefix = directory.empty() || directory.back() != '/' ? directory + "/" : directory;
  // A random name is fresh in practice; a name that does exist is never reused, so try another.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string path = prefix + "zandrel-ocr-" + newUuid() + ".png";
    if (writeExclusive(path, png)) return path;
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

}  // namespace zandrel
