#include "speech/dictation.h"

#include "speech/events.h"

namespace zandrel::speech {

Dictation::Dictation(SpeechPlatform& platform, int64_t endpointMs, std::unique_ptr<Recognizer> recognizer)
    : platform_(platform),
      endpointMs_(endpointMs),
      recognizer_(std::move(recognizer)),
      engine_(platform.audio),
      request_(recognizer_->newRequest()) {}

void Dictation::start() {
  request_->options.reportPartialResults = true;
  if (recognizer_->supportsOnDeviceRecognition()) request_->options.requireOnDevice = true;
  if (recognizer_->supportsPunctuation()) request_->options.addPunctuation = true;

  AudioFormat format = engine_.inputFormat();
  if (!(format.sampleRate > 0) || format.channelCount == 0) {
    fail(platform_, reason::kNoMicrophone, message::kNoMicrophone);
  }

  startCapture(format);

  std::weak_ptr<Dictation> weak = weak_from_this();
  MainQueue& queue = platform_.mainQueue;
  task_ = recognizer_->recognitionTask(
      *request_, [weak, &queue](std::optional<RecognitionResult> result, std::optional<std::string> error) {
        queue.post([weak, result = std::move(result), error = std::move(error)] {
          if (auto self = weak.lock()) self->handleResult(result, error);
        });
      });
  emit(platform_, Json{{"ready", true}});
}

void Dictation::startCapture(AudioFormat format) {
  std::weak_ptr<Dictation> weak = weak_from_this();
  engine_.installTap(kTapBufferFrames, format, [weak](const AudioBuffer& buffer) {
    if (auto self = weak.lock()) self->request_->append(buffer);
  });
  MainQueue& queue = platform_.mainQueue;
  auto lost = [weak, &queue](const std::string&) {
    queue.post([weak] {
      if (auto self = weak.lock()) self->inputLost();
    });
  };
  if (std::optional<std::string> error = engine_.start(lost)) {
    fail(platform_, reason::kMicPermission, std::string(message::kMicCouldNotStart) + *error);
  }
}

void Dictation::handleResult(const std::optional<RecognitionResult>& result,
                             const std::optional<std::string>& error) {
  if (ended_) return;
  if (result) {
    text_ = result->text;
    if (result->isFinal) {
      finish();
      return;
    }
    emit(platform_, Json{{"partial", true}, {"text", text_}});
    armEndpoint();
  }
  // A recognition error is not the user's problem: it ends the run with the text heard so far.
  if (error) finish();
}

void Dictation::armEndpoint() {
  if (endpointMs_ <= 0 || text_.empty()) return;
  if (silence_) silence_->cancel();
  std::weak_ptr<Dictation> weak = weak_from_this();
  silence_ = std::make_shared<WorkItem>([weak] {
    if (auto self = weak.lock()) self->endAudio();
  });
  platform_.mainQueue.after(endpointMs_, silence_);
}

void Dictation::endAudio() {
  if (audioEnded_) return;
  audioEnded_ = true;
  if (silence_) silence_->cancel();
  engine_.stop();
  engine_.removeTap();
  request_->endAudio();
  // The recognizer normally answers with its final result well before this; if it never does, the
  // user still gets the text heard so far.
  std::weak_ptr<Dictation> weak = weak_from_this();
  platform_.mainQueue.after(kFinalResultWaitMs, std::make_shared<WorkItem>([weak] {
                              if (auto self = weak.lock()) self->finish();
                            }));
}

void Dictation::inputLost() {
  if (ended_ || audioEnded_) return;
  inputLost_ = true;
  endAudio();
}

void Dictation::finish() {
  if (ended_) return;
  ended_ = true;
  // Text that was heard is worth more to the user than the news that the microphone went away;
  // with nothing heard, an empty final would look like a run that heard silence.
  if (inputLost_ && text_.empty()) fail(platform_, reason::kNoMicrophone, message::kNoMicrophone);
  emit(platform_, Json{{"partial", false}, {"text", text_}});
  platform_.process.exit(0);
}

}  // namespace zandrel::speech
