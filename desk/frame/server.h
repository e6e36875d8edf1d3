#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include "desk/frame/protocol.h"

namespace zandrel {

// Jobs for the main thread, run one at a time in the order they were posted.
class MainQueue {
public:
  void post(std::function<void()> job);
  // Runs jobs until one of them calls stop(); returns the status passed to stop.
  int run();
  void stop(int status);

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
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
int serve(DeskState& state, Platform& platform, std::FILE* input, LineSink& out);

}  // namespace zandrel
