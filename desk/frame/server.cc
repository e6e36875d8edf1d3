#include "desk/frame/server.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <semaphore>
#include <thread>

namespace zandrel {

void MainQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

int MainQueue::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopped_ || !jobs_.empty(); });
      if (stopped_) return status_;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void MainQueue::stop(int status) {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    status_ = status;
  }
  ready_.notify_one();
}

void FdSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // The host has gone; there is no one left to tell.
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

int serve(DeskState& state, Platform& platform, std::FILE* input, LineSink& out) {
  MainQueue queue;
  std::binary_semaphore answered(0);
  bool exitNow = false;  // Touched only on the main thread.

  std::thread reader([&] {
    char* buffer = nullptr;
    size_t capacity = 0;
    for (;;) {
      ssize_t length = getline(&buffer, &capacity, input);
      if (length < 0) break;
      std::string line(buffer, static_cast<size_t>(length));
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      queue.post([&, line = std::move(line)] {
        if (handle(state, platform, out, line)) {
          exitNow = true;
          queue.stop(0);
          return;  // The reader stays parked; the process ends with this reply.
        }
        answered.release();
      });
      answered.acquire();
    }
    std::free(buffer);
    queue.post([&] { queue.stop(0); });
  });

  int status = queue.run();
  if (exitNow) {
    // The reader is parked waiting for an answer that will never come; end without joining it.
    reader.detach();
    std::_Exit(status);
  }
  reader.join();
  return status;
}

}  // namespace zandrel
