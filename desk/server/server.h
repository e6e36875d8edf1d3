#pragma once

#include <atomic>
#include <condition_variable>
#include <string>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include "desk/server/protocol.h"

namespace zandrel {

// Jobs for the main thread, run one at a time in the order they were posted.
class MainQueue {
public:
  void post(std::function<void()> job);
  // Runs jobs until one of them calls stop(); returns the status passed to stop.
  int run();
  void stop(int status);

private:
  static constexpr int kSpinMicroseconds = 100;
  void awaitBriefly();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<size_t> queued_ = 0;
  bool stopped_ = false;
  int status_ = 0;
};

// Writes protocol lines straight to a file descriptor, whole, retrying short writes.
class FdSink : public LineSink {
public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

private:
  int fd_;
};

// Reads request lines from input on a reader thread and handles each on the calling (main) thread,
// strictly one at a time: the next line is read only after the current reply has been written.
// Returns 0 at end of input, after the last reply, or right after a reply that set exitAfterReply.
int serve(DeskState& state, Platform& platform, int inputFd, LineSink& out);

// Lines of a file descriptor, of any length, without their line endings ("\n" or "\r\n").
class LineReader {
public:
  explicit LineReader(int fd) : fd_(fd) {}
  // False at end of input (a last line without a line feed is still returned first).
  bool next(std::string& line);

private:
  // Waits a moment for input without sleeping: see MainQueue::awaitBriefly.
  void awaitBriefly();

  int fd_;
  std::string buffer_;
  size_t start_ = 0;
  bool ended_ = false;
};

}  // namespace zandrel
