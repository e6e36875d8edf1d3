#include "platform/linux/gnome/restore_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace zandrel::linux::gnome {

namespace {

constexpr size_t kMaxToken = 4096;
constexpr const char* kFolder = "zandrel";
constexpr const char* kFile = "gnome-portal-token";

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Makes the folder and the ones above it that are missing, for the user alone.
bool makeFolders(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = folderOf(folder);
  if (parent != folder && !makeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

std::string RestoreToken::defaultPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/" + kFolder + "/" + kFile;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/" + kFolder + "/" + kFile;
  return "";
}

bool plausibleToken(const std::string& token) {
  if (token.empty() || token.size() > kMaxToken) return false;
  for (unsigned char c : token) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

std::string RestoreToken::read() const {
  if (path_.empty()) return "";
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return "";
  struct stat st {};
  std::string token;
  // A file others can read, or someone else's, is not one this program wrote: its token is not used.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
    char buffer[kMaxToken + 1];
    ssize_t got = 0, n = 0;
    while (got < static_cast<ssize_t>(sizeof buffer) &&
           (n = ::read(fd, buffer + got, sizeof buffer - static_cast<size_t>(got))) > 0) {
      got += n;
    }
    if (n >= 0) token.assign(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return plausibleToken(token) ? token : "";
}

bool RestoreToken::store(const std::string& token, std::string* error) const {
  if (path_.empty()) {
    if (error) *error = "no folder to keep it in (neither XDG_STATE_HOME nor HOME is set)";
    return false;
  }
  if (token.empty()) {
    if (::unlink(path_.c_str()) == 0 || errno == ENOENT) return true;
    return fail(error, "the spent token could not be removed");
  }
  if (!plausibleToken(token)) {
    if (error) *error = "the portal's token is not printable text";
    return false;
  }
  if (!makeFolders(folderOf(path_))) return fail(error, "its folder could not be made");
  // A name of its own beside the file, made only if it does not exist: nothing else writes into it.
  std::string temporary;
  int fd = -1;
  std::random_device random;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = path_ + ".new-" + std::to_string(random());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(error, "the file could not be made");
  size_t written = 0;
  while (written < token.size()) {
    ssize_t n = ::write(fd, token.data() + written, token.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  bool ok = written == token.size() && ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  if (ok && ::rename(temporary.c_str(), path_.c_str()) == 0) return true;
  if (!ok) errno = saved;
  fail(error, ok ? "the file could not be replaced" : "the file could not be written");
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace zandrel::linux::gnome
