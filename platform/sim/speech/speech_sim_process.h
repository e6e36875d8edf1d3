#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/speech/speech_sim_loop.h"
#include "platform/speech/process.h"

namespace zandrel::speech::sim {

// The simulated process: records every line written to standard output with its virtual time,
// and exits by stopping the loop.
class SimSpeechProcess : public SpeechProcess {
public:
  explicit SimSpeechProcess(SimSpeechLoop& loop) : loop_(loop) {}
  void writeLine(std::string_view json) override;
  // Throws SimExit, so that nothing after an exit runs.
  void end(int status) override;

  struct Line {
    int64_t atMs;
    std::string text;  // without the line feed
  };
  // Test records.
  std::vector<Line> lines;
  // Every write as it reached standard output, to check the line feeds.
  std::string written;
  // Writes attempted after the process had exited; a real process cannot make them.
  int writesAfterExit = 0;

private:
  SimSpeechLoop& loop_;
};

}  // namespace zandrel::speech::sim
