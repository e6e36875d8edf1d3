#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "desk/server/protocol.h"

namespace zandrel {

// Writes protocol lines straight to a file descriptor, whole, retrying short writes.
class FdSink : public LineSink {
public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

private:
  int fd_;
};

// Reads request lines from input and handles each on the calling (main) thread, strictly one at a
// time: the next line is read only after the current reply has been written.
// Returns 0 at end of input, after the last reply, or right after a reply that set exitAfterReply.
// With a journal, every request and reply is also recorded there.
int serve(DeskState& state, Platform& platform, int inputFd, LineSink& out, Journal* journal = nullptr);

// Lines of a file descriptor, of any length, without their line endings ("\n" or "\r\n").
// Every byte is looked at once, however the line arrives in pieces.
class LineReader {
public:
  explicit LineReader(int fd) : fd_(fd) {}
  // False at end of input (a last line without a line feed is still returned first).
  bool next(std::string& line);
  // Bytes searched for a line feed so far: the reader's work, for tests.
  size_t bytesSearched() const { return searched_; }

private:
  bool fill();

  int fd_;
  std::string buffer_;
  size_t start_ = 0;     // First byte of the line being read.
  size_t scanned_ = 0;   // Bytes before this hold no line feed of the current line.
  size_t searched_ = 0;
  bool ended_ = false;
};

}  // namespace zandrel
