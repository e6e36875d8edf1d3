#pragma once

#include <cstdlib>
#include <string_view>

namespace zandrel::speech {

// The process itself: its standard output and its end.
class SpeechProcess {
public:
  virtual ~SpeechProcess() = default;
  // Writes one event line to standard output: the JSON text, then a line feed, unbuffered.
  virtual void writeLine(std::string_view json) = 0;
  // Ends the process at once with this status, from any thread, without cleaning up.
  [[noreturn]] void exit(int status) {
    end(status);
    std::abort();  // end never returns; this only tells the compiler so
  }

protected:
  virtual void end(int status) = 0;
};

}  // namespace zandrel::speech
