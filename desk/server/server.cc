#include "desk/server/server.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <semaphore>
#include <thread>

namespace zandrel {

void MainQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    queued_.fetch_add(1, std::memory_order_release);
  }
  ready_.notify_one();
}

int MainQueue::run() {
  for (;;) {
    std::function<void()> job;
    awaitBriefly();
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopped_ || !jobs_.empty(); });
      if (stopped_) return status_;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.fetch_sub(1, std::memory_order_relaxed);
    }
    job();
  }
}

void MainQueue::awaitBriefly() {
  // A host that sends requests back to back has the next one ready within tens of microseconds;
  // catching it without going to sleep saves a cross-core wake-up per request, which on a small
  // virtual machine costs more than the request itself.
  auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
  // Polls without yielding: on a busy machine a yield hands the core to another process for a whole
  // time slice, which costs far more than the wake-up it was meant to save.
  while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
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

bool LineReader::next(std::string& line) {
  for (;;) {
    size_t newline = buffer_.find('\n', start_);
    if (newline != std::string::npos) {
      line.assign(buffer_, start_, newline - start_);
      start_ = newline + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (ended_) {
      if (start_ == buffer_.size()) return false;
      line.assign(buffer_, start_);
      start_ = buffer_.size();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    buffer_.erase(0, start_);
    start_ = 0;
    awaitBriefly();
    char chunk[65536];
    ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ended_ = true;
    else buffer_.append(chunk, static_cast<size_t>(got));
  }
}

void LineReader::awaitBriefly() {
  auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
  pollfd input{fd_, POLLIN, 0};
  while (poll(&input, 1, 0) == 0 && std::chrono::steady_clock::now() < until) {
  }
}

int serve(DeskState& state, Platform& platform, int inputFd, LineSink& out) {
  MainQueue queue;
  std::binary_semaphore answered(0);
  bool exitNow = false;  // Touched only on the main thread.

  std::thread reader([&] {
    LineReader lines(inputFd);
    std::string line;
    while (lines.next(line)) {
      queue.post([&, line] {
        if (handle(state, platform, out, line)) {
          exitNow = true;
          queue.stop(0);
          return;  // The reader stays parked; the process ends with this reply.
        }
        answered.release();
      });
      answered.acquire();
    }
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
