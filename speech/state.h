#pragma once

#include <cstdint>
#include <memory>

namespace zandrel::speech {

class Dictation;

// The process-wide state of the dictation program, made once at start-up.
struct SpeechState {
  // Silence end-point in milliseconds; 0 or less switches silence end-pointing off.
  int64_t endpointMs = 0;
  // Set once by begin and never cleared, so the one recognition run lives as long as the process.
  std::shared_ptr<Dictation> dictation;
};

}  // namespace zandrel::speech
