#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zandrel::linux::wayland {

using Deadline = std::chrono::steady_clock::time_point;

// A Unix stream socket to a compositor's IPC whose every operation ends by a deadline, so that a
// compositor that stops answering costs the caller its time-out, never a hang. Any failure leaves
// the socket unusable: the caller drops it and connects again, since a late reply would otherwise
// be read as the answer to the next request.
class UnixSocket {
public:
  UnixSocket() = default;
  UnixSocket(UnixSocket&& other) noexcept;
  UnixSocket& operator=(UnixSocket&& other) noexcept;
  UnixSocket(const UnixSocket&) = delete;
  UnixSocket& operator=(const UnixSocket&) = delete;
  ~UnixSocket();

  // Nothing when the path is too long for a socket address, nobody listens, or the deadline passes.
  static std::optional<UnixSocket> connect(const std::string& path, Deadline deadline);

  bool sendAll(std::string_view data, Deadline deadline);
  // Exactly `size` bytes; false on an early end of the stream, an error or the deadline.
  bool receiveExactly(char* data, size_t size, Deadline deadline);
  // Everything until the peer closes; nothing past `limit` bytes, on an error or the deadline.
  std::optional<std::string> receiveUntilClosed(size_t limit, Deadline deadline);

private:
  explicit UnixSocket(int fd) : fd_(fd) {}
  // Waits for the socket to become readable or writable; false on the deadline or an error.
  bool await(short events, Deadline deadline) const;

  int fd_ = -1;
};

}  // namespace zandrel::linux::wayland
