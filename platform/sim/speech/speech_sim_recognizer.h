#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/speech/speech_sim_loop.h"
#include "platform/speech/recognizer.h"

namespace zandrel::speech::sim {

// One scripted answer of the recognizer: a result, an error, or both, at a time.
struct ScriptedAnswer {
  int64_t afterMs = 0;
  std::optional<RecognitionResult> result;
  std::optional<std::string> error;
};

// What the simulated recognizer does and what was done to it. Shared by every recognizer the
// simulation hands out, since a process starts at most one run.
struct SimRecognition {
  // Scene: answers timed from the start of the task; interim results are delivered only when the
  // request asked for partial results, as a real recognizer does.
  std::vector<ScriptedAnswer> whileListening;
  // The answer to the end of the audio, timed from it; none means the recognizer never answers.
  std::optional<ScriptedAnswer> afterAudioEnds = ScriptedAnswer{200, RecognitionResult{"", true}, std::nullopt};
  bool onDevice = true;
  bool punctuation = false;

  // Records.
  RequestOptions options;  // as they were when the task started
  int tasksStarted = 0;
  std::optional<int64_t> taskStartedAtMs;
  size_t framesAppended = 0;
  std::vector<int64_t> endAudioAtMs;
  // Audio appended after its end; a real request drops it.
  int appendsAfterEnd = 0;
};

enum class Availability { none, available, unavailable };

class SimRecognizers : public Recognizers {
public:
  explicit SimRecognizers(SimSpeechLoop& loop) : loop_(loop) {}
  std::unique_ptr<Recognizer> forUserLanguage() override;
  std::unique_ptr<Recognizer> forLocale(const std::string& locale) override;

  // Scene.
  Availability userLanguage = Availability::available;
  Availability usEnglish = Availability::available;
  SimRecognition recognition;

  // Records: "user" or the locale, for every recognizer asked for.
  std::vector<std::string> asked;

private:
  std::unique_ptr<Recognizer> make(Availability availability);
  SimSpeechLoop& loop_;
};

}  // namespace zandrel::speech::sim
