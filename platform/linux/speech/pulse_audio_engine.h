#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech/audio.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace zandrel::speech::linux {

// The microphone through the PulseAudio sound server (PipeWire's pulse server works the same):
// the default source, recorded as 16 kHz mono 16-bit, which the server converts to. A default
// source that is the monitor of a sink is desktop sound, not a microphone, and is reported as no
// input at all. Capture runs on libpulse's own thread, which is the audio thread of the tap.
class PulseAudioEngine : public AudioEngine {
public:
  PulseAudioEngine();
  ~PulseAudioEngine() override;
  PulseAudioEngine(const PulseAudioEngine&) = delete;
  PulseAudioEngine& operator=(const PulseAudioEngine&) = delete;

  // A server that cannot be reached is not known to lack a microphone: the format is then the
  // one asked for, and start reports why the server could not be used.
  AudioFormat inputFormat() override;
  void installTap(size_t bufferFrames, AudioFormat format, Tap tap) override;
  void removeTap() override;
  std::optional<std::string> start(Lost lost) override;
  void stop() override;

private:
  struct Source {
    bool found = false;
    bool monitor = false;
  };

  // Connects to the server once; the description of the failure, if it failed.
  std::optional<std::string> connect();
  std::optional<std::string> defaultSourceName();
  Source sourceInfo(const std::string& name);
  std::optional<std::string> openStream();
  void closeStream();
  // With the main loop locked: waits until done() holds or the time is up; false on time-out.
  bool waitUntil(const std::function<bool()>& done, int64_t ms);
  // On libpulse's thread, whenever the context or the stream changes state: wakes waiters, and
  // tells of a recording that the server ended (it went away, or so did the microphone).
  void stateChanged();
  // On libpulse's thread: takes all readable audio and hands it on in whole buffers.
  void readAvailable();
  void handOn(const unsigned char* bytes, size_t count);
  std::string lastError();

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::optional<std::string> connectError_;
  bool connected_ = false;
  bool timedOut_ = false;
  // The default source checked by inputFormat; empty lets the server choose.
  std::string sourceName_;

  // Guarded by the main loop's lock.
  Tap tap_;
  Lost lost_;
  AudioFormat format_{16000, 1};
  size_t bufferSamples_ = 1024;
  std::vector<int16_t> pending_;
};

}  // namespace zandrel::speech::linux
