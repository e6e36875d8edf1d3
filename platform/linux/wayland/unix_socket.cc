#include "platform/linux/wayland/unix_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zandrel::linux::wayland {

UnixSocket::UnixSocket(UnixSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UnixSocket& UnixSocket::operator=(UnixSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UnixSocket::~UnixSocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<UnixSocket> UnixSocket::connect(const std::string& path, Deadline deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.fd_ < 0) return std::nullopt;
  if (::connect(socket.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return socket;
  // A listener whose backlog is full makes a non-blocking connect fail with EAGAIN rather than wait:
  // try again until the deadline, since a busy compositor may still accept in time.
  while (errno == EAGAIN || errno == EINTR) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    ::poll(nullptr, 0, 1);
    if (::connect(socket.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return socket;
  }
  return std::nullopt;
}

bool UnixSocket::await(short events, Deadline deadline) const {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd_, events, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()) + 1);
    if (ready > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool UnixSocket::sendAll(std::string_view data, Deadline deadline) {
  while (!data.empty()) {
    ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      data.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!await(POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool UnixSocket::receiveExactly(char* data, size_t size, Deadline deadline) {
  while (size > 0) {
    ssize_t got = ::recv(fd_, data, size, 0);
    if (got > 0) {
      data += got;
      size -= static_cast<size_t>(got);
    } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!await(POLLIN, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<std::string> UnixSocket::receiveUntilClosed(size_t limit, Deadline deadline) {
  std::string out;
  char buffer[16384];
  for (;;) {
    ssize_t got = ::recv(fd_, buffer, sizeof(buffer), 0);
    if (got == 0) return out;
    if (got > 0) {
      if (out.size() + static_cast<size_t>(got) > limit) return std::nullopt;
      out.append(buffer, static_cast<size_t>(got));
    } else if (errno == EAGAIN || errno == EINTR) {
      if (!await(POLLIN, deadline)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
}

}  // namespace zandrel::linux::wayland
