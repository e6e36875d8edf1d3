#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/speech/audio.h"

namespace zandrel::speech {

// What a recognition run is asked to do; set before its task is created.
struct RequestOptions {
  bool reportPartialResults = false;
  bool requireOnDevice = false;
  bool addPunctuation = false;
};

// Audio on its way to the recognizer. append is called on the audio thread, the rest on the main
// thread.
class RecognitionRequest {
public:
  virtual ~RecognitionRequest() = default;
  virtual void append(const AudioBuffer& buffer) = 0;
  // No more audio follows: the recognizer answers with a final result or an error.
  virtual void endAudio() = 0;

  RequestOptions options;
};

struct RecognitionResult {
  std::string text;  // the best transcription so far
  bool isFinal = false;
};

// Called any number of times, on a thread of the platform's choosing, with a result, an error
// description, or both.
using ResultHandler =
    std::function<void(std::optional<RecognitionResult> result, std::optional<std::string> error)>;

// A running recognition; it keeps calling its handler for as long as it exists.
class RecognitionTask {
public:
  virtual ~RecognitionTask() = default;
};

class Recognizer {
public:
  virtual ~Recognizer() = default;
  // Whether the recognizer can be used right now.
  virtual bool isAvailable() = 0;
  virtual bool supportsOnDeviceRecognition() = 0;
  // Whether transcriptions can carry punctuation when asked.
  virtual bool supportsPunctuation() = 0;
  virtual std::unique_ptr<RecognitionRequest> newRequest() = 0;
  // Starts recognising the request's audio, including what was appended before this call.
  virtual std::unique_ptr<RecognitionTask> recognitionTask(RecognitionRequest& request,
                                                           ResultHandler handler) = 0;
};

// Where recognizers come from.
class Recognizers {
public:
  virtual ~Recognizers() = default;
  // A recognizer for the user's current language settings, or none when that language has none.
  virtual std::unique_ptr<Recognizer> forUserLanguage() = 0;
  // A recognizer for a locale such as "en-US", or none.
  virtual std::unique_ptr<Recognizer> forLocale(const std::string& locale) = 0;
};

}  // namespace zandrel::speech
