#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace zandrel::speech {

// The format the microphone delivers. A sample rate that is not above 0 or a channel count of 0
// means there is no usable input.
struct AudioFormat {
  double sampleRate = 0;
  uint32_t channelCount = 0;
};

// One buffer of captured audio: interleaved signed 16-bit samples, valid only during the callback.
struct AudioBuffer {
  AudioFormat format;
  std::span<const int16_t> samples;
};

// The microphone. The tap callback runs on an audio thread; everything else is called on the
// main thread.
class AudioEngine {
public:
  using Tap = std::function<void(const AudioBuffer&)>;
  // Told, with the platform's description, that capture ended by itself: the microphone went away
  // or the sound server ended.
  using Lost = std::function<void(const std::string& description)>;
  virtual ~AudioEngine() = default;
  // The format of the default input, or a zero format when there is no microphone.
  virtual AudioFormat inputFormat() = 0;
  // Asks for buffers of about bufferFrames frames in format, handed to tap once capture runs.
  virtual void installTap(size_t bufferFrames, AudioFormat format, Tap tap) = 0;
  virtual void removeTap() = 0;
  // Starts capture. Returns nothing on success, or the platform's description of the failure.
  // Capture never follows the input elsewhere: should the microphone go away or the sound server
  // end after a successful start, lost is called once, on a thread of the platform's choosing.
  virtual std::optional<std::string> start(Lost lost) = 0;
  // Stops capture; no tap or lost callback runs once this has returned.
  virtual void stop() = 0;
};

}  // namespace zandrel::speech
