// A test helper: reads frames of PipeWire streams through the frame reader the GNOME backend uses.
// One command a line on standard input, one JSON line out for each:
//
//   frame NODE LIMIT_MS [X,Y ...] → {"width","height","stride","ms","colours":[0xRRGGBB at each point]}
//                                   or {"error": sentence, "ms"}
//   forget NODE                   → {"ok":true}
//   warm NODE                     → {"warm":true|false}
//   together NODE... LIMIT_MS     → {"answers":[one answer as of frame for each node]}: the frames
//                                   asked for at once, from a thread each
//
//   opened                        → {"opened": how many sockets --socket's opener has handed over}
//   reconnect                     → {"ok":true}: every stream and the connection dropped
//
// --idle MS sets the reader's idle time; --socket PATH makes the reader connect through sockets
// handed over (a new connection to the daemon's socket at PATH each time), as the screen sharing
// portal hands one over, instead of to the session's default daemon.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/pipewire/pipewire_frames.h"

namespace {

using nlohmann::json;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

json frame(zandrel::linux::pipewire::Frames& frames, std::istringstream& words) {
  uint32_t node = 0;
  int limit = 0;
  words >> node >> limit;
  auto start = std::chrono::steady_clock::now();
  try {
    zandrel::PixelBuffer picture = frames.frame(node, limit);
    json out = {{"width", picture.width()}, {"height", picture.height()}, {"stride", picture.stride()},
                {"ms", millisecondsSince(start)}, {"colours", json::array()}};
    std::string point;
    while (words >> point) {
      int x = 0, y = 0;
      if (std::sscanf(point.c_str(), "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= picture.width() ||
          y >= picture.height()) {
        out["colours"].push_back(nullptr);
      } else {
        out["colours"].push_back(picture.rgb(x, y));
      }
    }
    return out;
  } catch (const std::exception& e) {
    return {{"error", e.what()}, {"ms", millisecondsSince(start)}};
  }
}

// The frames of several nodes asked for at the same moment, each from its own thread.
json together(zandrel::linux::pipewire::Frames& frames, std::istringstream& words) {
  std::vector<std::string> nodes;
  std::string word;
  while (words >> word) nodes.push_back(word);
  if (nodes.size() < 2) return {{"error", "together needs nodes and a limit"}};
  std::string limit = nodes.back();
  nodes.pop_back();
  std::vector<json> answers(nodes.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < nodes.size(); ++i) {
    threads.emplace_back([&, i] {
      std::istringstream one(nodes[i] + " " + limit);
      answers[i] = frame(frames, one);
    });
  }
  for (std::thread& t : threads) t.join();
  return {{"answers", answers}};
}

}  // namespace

int main(int argc, char** argv) {
  int idle = 10000;
  std::string socketPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--idle") == 0) idle = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--socket") == 0) socketPath = argv[i + 1];
  }
  std::atomic<int> opened = 0;
  std::function<int()> opener;
  if (!socketPath.empty()) {
    opener = [&] {
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
      if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("The test's socket " + socketPath + " refused the connection.");
      }
      ++opened;
      return fd;
    };
  }
  zandrel::linux::pipewire::Frames frames(idle, opener);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string op;
    uint32_t node = 0;
    words >> op;
    json out;
    if (op == "frame") {
      out = frame(frames, words);
    } else if (op == "forget" && words >> node) {
      frames.forget(node);
      out = {{"ok", true}};
    } else if (op == "together") {
      out = together(frames, words);
    } else if (op == "opened") {
      out = {{"opened", opened.load()}};
    } else if (op == "reconnect") {
      frames.reconnect();
      out = {{"ok", true}};
    } else if (op == "warm" && words >> node) {
      out = {{"warm", frames.warm(node)}};
    } else {
      out = {{"error", "usage: frame NODE LIMIT_MS [X,Y ...] | forget NODE | warm NODE | together NODE... LIMIT_MS | opened | "
                    "reconnect"}};
    }
    std::cout << out.dump() << std::endl;
  }
  return 0;
}
