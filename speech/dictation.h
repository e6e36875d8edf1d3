#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/speech/platform.h"

namespace zandrel::speech {

// The one recognition run of the process: captures the microphone, reports every interim
// transcription, stops listening after a stretch of silence or on "finish", and writes exactly one
// final event, after which the process ends with status 0. Every member runs on the main thread;
// the audio and recognizer callbacks only hand over to it, and hold the run weakly.
class Dictation : public std::enable_shared_from_this<Dictation> {
public:
  // Must be owned by a shared_ptr before start is called.
  Dictation(SpeechPlatform& platform, int64_t endpointMs, std::unique_ptr<Recognizer> recognizer);
  Dictation(const Dictation&) = delete;
  Dictation& operator=(const Dictation&) = delete;

  // Configures the request, starts capture and recognition, and writes the ready event; a missing
  // microphone or a capture that cannot start ends the process with the error event instead.
  void start();
  // (Re)schedules the silence end-point after an interim result with text.
  void armEndpoint();
  // Stops listening and tells the recognizer the audio has ended; runs at most once.
  void endAudio();
  // Capture ended by itself while listening: the microphone went away or its sound server ended.
  // The recognizer still finishes what it heard, as on "finish"; a run that heard no words ends
  // with the no-microphone error instead of an empty final.
  void inputLost();
  // Writes the final event with the current text and ends the process, unless already ended.
  void finish();

  const std::string& text() const { return text_; }
  bool ended() const { return ended_; }
  bool audioEnded() const { return audioEnded_; }

private:
  // Installs the tap and starts the microphone; a microphone that cannot start ends the process.
  void startCapture(AudioFormat format);
  void handleResult(const std::optional<RecognitionResult>& result, const std::optional<std::string>& error);

  SpeechPlatform& platform_;
  int64_t endpointMs_;

  std::unique_ptr<Recognizer> recognizer_;
  AudioEngine& engine_;
  std::unique_ptr<RecognitionRequest> request_;
  std::unique_ptr<RecognitionTask> task_;
  std::string text_;
  bool ended_ = false;
  bool audioEnded_ = false;
  bool inputLost_ = false;
  std::shared_ptr<WorkItem> silence_;
};

// The tap asks for buffers of this many frames.
inline constexpr size_t kTapBufferFrames = 1024;
// How long to wait for the recognizer's final result once the audio has ended.
inline constexpr int64_t kFinalResultWaitMs = 3000;

}  // namespace zandrel::speech
