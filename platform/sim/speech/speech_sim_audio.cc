/*
 * Logs the engine calls with their virtual time and produces audio only when the test asks for it.
 * The tap and the running state are independent and may be set in either order, but a delivery
 * needs both.
 */
#include "platform/sim/speech/speech_sim_audio.h"

namespace zandrel::speech::sim {

AudioFormat SimAudioEngine::inputFormat() {
  calls.push_back({loop_.nowMs(), "inputFormat"});
  return format;
}

void SimAudioEngine::installTap(size_t bufferFrames, AudioFormat tapFormatAsked, Tap tap) {
  calls.push_back({loop_.nowMs(), "installTap"});
  if (tap_) ++faults;
  tapBufferFrames = bufferFrames;
  tapFormat = tapFormatAsked;
  tap_ = std::move(tap);
}

void SimAudioEngine::removeTap() {
  calls.push_back({loop_.nowMs(), "removeTap"});
  if (!tap_) ++faults;
  tap_ = nullptr;
}

std::optional<std::string> SimAudioEngine::start(Lost lost) {
  calls.push_back({loop_.nowMs(), "start"});
  if (startError) return startError;
  running = true;
  lost_ = std::move(lost);
  return std::nullopt;
}

void SimAudioEngine::stop() {
  calls.push_back({loop_.nowMs(), "stop"});
  running = false;
  lost_ = nullptr;
}

void SimAudioEngine::loseInput(const std::string& description) {
  if (!running) return;
  running = false;
  // The callback is moved out and the engine marked as stopped before the call, so the callback
  // may itself call stop() or start() without destroying the function being run.
  Lost lost = std::move(lost_);
  lost_ = nullptr;
  if (lost) lost(description);
}

void SimAudioEngine::deliver(size_t frames) {
  if (!running || !tap_) return;
  // Silence, with one sample per channel in each frame: 160 frames of 2 channels make 320 samples.
  std::vector<int16_t> samples(frames * tapFormat.channelCount, 0);
  tap_(AudioBuffer{tapFormat, samples});
}

}  // namespace zandrel::speech::sim
