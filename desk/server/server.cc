#include "desk/server/server.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace zandrel {

void JobQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  posted_.notify();
}

int JobQueue::run() {
  for (;;) {
    uint32_t seen = posted_.seen();
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return status_;
      if (!jobs_.empty()) {
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
    }
    if (job) job();
    else posted_.wait(seen);
  }
}

void JobQueue::stop(int status) {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    status_ = status;
  }
  posted_.notify();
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

namespace {

void dropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

bool LineReader::next(std::string& line) {
  for (;;) {
    size_t from = std::max(start_, scanned_);
    size_t newline = buffer_.find('\n', from);
    searched_ += (newline == std::string::npos ? buffer_.size() : newline + 1) - from;
    if (newline != std::string::npos) {
      line.assign(buffer_, start_, newline - start_);
      start_ = scanned_ = newline + 1;
      dropCarriageReturn(line);
      return true;
    }
    scanned_ = buffer_.size();
    if (ended_) {
      if (start_ == buffer_.size()) return false;
      line.assign(buffer_, start_);
      start_ = buffer_.size();
      dropCarriageReturn(line);
      return true;
    }
    if (!fill()) ended_ = true;
  }
}

// Reads more input after the unfinished line, which is moved to the front first; returns false at
// end of input or on a read error.
bool LineReader::fill() {
  buffer_.erase(0, start_);
  scanned_ -= start_;
  start_ = 0;
  // One huge line must not pin its memory for the rest of the session.
  if (buffer_.capacity() > (size_t{1} << 20) && buffer_.size() < buffer_.capacity() / 4) buffer_.shrink_to_fit();
  constexpr size_t kChunk = 65536;
  size_t used = buffer_.size();
  buffer_.resize(used + kChunk);
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data() + used, kChunk);
    if (got < 0 && errno == EINTR) continue;
    buffer_.resize(used + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    return got > 0;
  }
}

int serve(DeskState& state, Platform& platform, int inputFd, LineSink& out) {
  JobQueue queue;
  Wakeup answered;
  bool exitNow = false;  // Touched only on the main thread.

  // The reader goes back to reading as soon as it has handed a line over, and hands the next one
  // over only once the current one is answered: requests are still handled strictly one at a time,
  // and a host that waits for each reply finds the reader already waiting in read(), so the reply
  // costs no wake-up of the reader.
  std::thread reader([&] {
    LineReader lines(inputFd);
    std::string line;
    uint32_t seen = answered.seen();
    bool first = true;
    while (lines.next(line)) {
      if (!first) answered.wait(seen);
      first = false;
      seen = answered.seen();
      queue.post([&, request = std::move(line)] {
        if (handle(state, platform, out, request)) {
          exitNow = true;
          queue.stop(0);
          return;  // The reader stays parked; the process ends with this reply.
        }
        answered.notify();
      });
      line.clear();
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
