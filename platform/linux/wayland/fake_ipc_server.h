#pragma once

// For tests: a compositor's IPC socket in a temporary folder, each accepted connection served on a
// thread of its own by a handler that decides what the "compositor" says, or that it says nothing.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zandrel::linux::wayland {

class FakeIpcServer {
public:
  using Handler = std::function<void(int connection)>;

  explicit FakeIpcServer(Handler handler) : handler_(std::move(handler)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-ipc-test-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
    path_ = folder_ + "/ipc.sock";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
  }

  // Handlers must return once their client hangs up: the server waits for them.
  ~FakeIpcServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    for (std::thread& served : served_) served.join();
    ::close(listener_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::string& path() const { return path_; }
  int connections() const { return connections_; }

  // Reads what a client sent on one connection, up to `size` bytes (less when the client waits).
  static std::string receive(int connection, size_t size) {
    std::string data(size, '\0');
    ssize_t got = ::recv(connection, data.data(), size, 0);
    data.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return data;
  }

  static void send(int connection, const std::string& data) {
    ::send(connection, data.data(), data.size(), MSG_NOSIGNAL);
  }

private:
  void serve() {
    for (;;) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      ++connections_;
      served_.emplace_back([this, connection] {
        handler_(connection);
        ::close(connection);
      });
    }
  }

  Handler handler_;
  std::string folder_, path_;
  int listener_ = -1;
  std::atomic<int> connections_{0};
  std::thread thread_;
  std::vector<std::thread> served_;
};

}  // namespace zandrel::linux::wayland
