/*
 * Plays a recognition script back through the loop: starting a task schedules the listening
 * answers, and ending the audio of its request schedules the closing one. Requests and tasks
 * record what happened in one shared SimRecognition. The task owns the result handler while
 * scheduled answers hold it weakly, so destroying the task silences whatever is still due.
 */
#include "platform/sim/speech/speech_sim_recognizer.h"

#include <algorithm>

namespace zandrel::speech::sim {

namespace {

class SimRequest : public RecognitionRequest {
public:
  SimRequest(SimSpeechLoop& loop, SimRecognition& recognition) : loop_(loop), recognition_(recognition) {}

  void append(const AudioBuffer& buffer) override {
    if (ended_) {
      ++recognition_.appendsAfterEnd;
      return;
    }
    // The samples of all channels are counted together, so 320 samples of 2 channels are 160
    // frames. A channel count of 0 is taken as 1 to avoid dividing by zero.
    recognition_.framesAppended += buffer.samples.size() / std::max<uint32_t>(buffer.format.channelCount, 1);
  }

  void endAudio() override {
    ended_ = true;
    recognition_.endAudioAtMs.push_back(loop_.nowMs());
    // The hook is empty until a task is started on this request; an end before that is recorded
    // but schedules no answer.
    if (onEnd_) onEnd_();
  }

  // The task's reaction to the end of the audio.
  void setOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

private:
  SimSpeechLoop& loop_;
  SimRecognition& recognition_;
  bool ended_ = false;
  std::function<void()> onEnd_;
};

// Delivers one scripted answer at its time, unless the task that would deliver it is gone.
void scheduleAnswer(SimSpeechLoop& loop, std::weak_ptr<ResultHandler> handler, const ScriptedAnswer& answer) {
  loop.at(loop.nowMs() + answer.afterMs, [handler = std::move(handler), answer] {
    // The locked pointer also keeps the handler alive during the call, should the handler destroy
    // its own task.
    if (auto alive = handler.lock()) (*alive)(answer.result, answer.error);
  });
}

// Delivers its script while it exists.
class SimTask : public RecognitionTask {
public:
  SimTask(SimSpeechLoop& loop, SimRecognition& recognition, SimRequest& request, ResultHandler handler)
      : handler_(std::make_shared<ResultHandler>(std::move(handler))) {
    recognition.options = request.options;
    // Copied, because the result may be removed below and the script itself must stay as the test
    // wrote it.
    for (ScriptedAnswer answer : recognition.whileListening) {
      bool interim = answer.result && !answer.result->isFinal;
      // Without partial results, an interim answer is skipped unless it also carries an error,
      // which is then delivered alone.
      if (interim && !request.options.reportPartialResults) {
        if (!answer.error) continue;
        answer.result.reset();
      }
      scheduleAnswer(loop, handler_, answer);
    }
    // The request may outlive the task, so the hook holds the handler weakly and its own copy of
    // the closing answer. That copy is made when the task starts, so later changes to the script's
    // closing answer have no effect on this task.
    request.setOnEnd([&loop, weak = std::weak_ptr(handler_), afterEnd = recognition.afterAudioEnds] {
      if (afterEnd) scheduleAnswer(loop, weak, *afterEnd);
    });
  }

private:
  std::shared_ptr<ResultHandler> handler_;
};

class SimRecognizer : public Recognizer {
public:
  SimRecognizer(SimSpeechLoop& loop, SimRecognition& recognition, bool available)
      : loop_(loop), recognition_(recognition), available_(available) {}

  bool isAvailable() override { return available_; }
  bool supportsOnDeviceRecognition() override { return recognition_.onDevice; }
  bool supportsPunctuation() override { return recognition_.punctuation; }

  std::unique_ptr<RecognitionRequest> newRequest() override {
    return std::make_unique<SimRequest>(loop_, recognition_);
  }

  std::unique_ptr<RecognitionTask> recognitionTask(RecognitionRequest& request, ResultHandler handler) override {
    ++recognition_.tasksStarted;
    recognition_.taskStartedAtMs = loop_.nowMs();
    // The cast is unchecked, so the request must be one that a simulated recognizer's newRequest()
    // made.
    return std::make_unique<SimTask>(loop_, recognition_, static_cast<SimRequest&>(request), std::move(handler));
  }

private:
  SimSpeechLoop& loop_;
  SimRecognition& recognition_;
  bool available_;
};

}  // namespace

std::unique_ptr<Recognizer> SimRecognizers::forUserLanguage() {
  asked.push_back("user");
  return make(userLanguage);
}

std::unique_ptr<Recognizer> SimRecognizers::forLocale(const std::string& locale) {
  asked.push_back(locale);
  // Any locale but en-US gets null, though the question is still logged.
  return locale == "en-US" ? make(usEnglish) : nullptr;
}

std::unique_ptr<Recognizer> SimRecognizers::make(Availability availability) {
  if (availability == Availability::none) return nullptr;
  // An unavailable recognizer is still handed out and says so through isAvailable(); only none
  // yields null. The availability is fixed here, while the other abilities are read from the
  // shared scene at each call.
  return std::make_unique<SimRecognizer>(loop_, recognition, availability == Availability::available);
}

}  // namespace zandrel::speech::sim
