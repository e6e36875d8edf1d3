#include "desk/server/server.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zandrel {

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

namespace {

constexpr size_t kKeptLineBytes = size_t{1} << 20;

}  // namespace

int serve(DeskState& state, Platform& platform, int inputFd, LineSink& out, Journal* journal) {
  // The main thread reads its own input: a request costs the host's wake-up of this thread and
  // nothing more, where a separate reader would add a hand-off between threads to every request.
  // The next line is read only after the current reply has been written, so requests are handled
  // one at a time in order, and end of input is seen only after the last reply.
  LineReader lines(inputFd);
  std::string line;
  while (lines.next(line)) {
    if (handle(state, platform, out, line, journal)) return 0;
    // One huge line must not pin its memory for the rest of the session.
    if (line.capacity() > kKeptLineBytes) std::string().swap(line);
  }
  return 0;
}

}  // namespace zandrel
