#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/speech/speech_sim_loop.h"
#include "platform/speech/audio.h"

namespace zandrel::speech::sim {

// A simulated microphone. Like a real audio engine it delivers buffers only while it runs and a
// tap is installed, and it refuses a second tap on the same bus.
class SimAudioEngine : public AudioEngine {
public:
  explicit SimAudioEngine(SimSpeechLoop& loop) : loop_(loop) {}
  AudioFormat inputFormat() override;
  void installTap(size_t bufferFrames, AudioFormat format, Tap tap) override;
  void removeTap() override;
  std::optional<std::string> start(Lost lost) override;
  void stop() override;

  // Scene.
  AudioFormat format{16000, 1};
  // When set, start fails with this description.
  std::optional<std::string> startError;

  // Test controls: the microphone produces one buffer of this many frames now; the microphone
  // goes away now (nothing happens unless capture runs).
  void deliver(size_t frames);
  void loseInput(const std::string& description);

  // Records.
  struct Call {
    int64_t atMs;
    std::string what;
  };
  std::vector<Call> calls;
  size_t tapBufferFrames = 0;
  AudioFormat tapFormat;
  bool running = false;
  // Misuse a real engine would refuse: a second tap, or removing a tap that is not there.
  int faults = 0;

private:
  SimSpeechLoop& loop_;
  Tap tap_;
  Lost lost_;
};

}  // namespace zandrel::speech::sim
