#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/speech/recognizer.h"

struct ps_decoder_s;

namespace zandrel::speech::linux {

// The files of one language's PocketSphinx model.
struct SphinxModel {
  std::string acousticModel;  // directory
  std::string languageModel;
  std::string dictionary;
};

// Decoder options as PocketSphinx names them ("-beam", "1e-40"), applied over its defaults.
using SphinxSettings = std::vector<std::pair<std::string, std::string>>;

// The search and front-end settings dictation decodes with: narrower than the decoder's defaults,
// which are tuned for accuracy on read speech without regard to time, so that recognition keeps
// well ahead of the microphone on a busy machine (bench/speech_sweep.py measures the trade).
const SphinxSettings& dictationSettings();

// Where the installed PocketSphinx package keeps its models.
std::string installedModelRoot();

// The user's language from the locale environment (LC_ALL, LC_MESSAGES, LANG, the first one set)
// as a tag like "en-US"; empty for the C and POSIX locales.
std::string userLanguageTag(const char* lcAll, const char* lcMessages, const char* lang);

// Recognizers made from the PocketSphinx models installed under modelRoot; Debian packages only
// the US English one.
class SphinxRecognizers : public Recognizers {
public:
  explicit SphinxRecognizers(std::string modelRoot, SphinxSettings settings = dictationSettings());
  std::unique_ptr<Recognizer> forUserLanguage() override;
  std::unique_ptr<Recognizer> forLocale(const std::string& locale) override;

private:
  std::string modelRoot_;
  SphinxSettings settings_;
};

// One PocketSphinx decoder, loaded when the recognizer is made; unavailable when its model does
// not load. It runs one recognition task at a time, on a thread of its own: speech is cut into
// utterances where the decoder's voice detection hears it end, as the PocketSphinx tools do, so
// that the final pass after the end of the audio has only the last utterance left to do.
class SphinxRecognizer : public Recognizer {
public:
  SphinxRecognizer(const SphinxModel& model, const SphinxSettings& settings);
  ~SphinxRecognizer() override;
  SphinxRecognizer(const SphinxRecognizer&) = delete;
  SphinxRecognizer& operator=(const SphinxRecognizer&) = delete;

  bool isAvailable() override { return decoder_ != nullptr; }
  bool supportsOnDeviceRecognition() override { return true; }
  bool supportsPunctuation() override { return false; }
  std::unique_ptr<RecognitionRequest> newRequest() override;
  std::unique_ptr<RecognitionTask> recognitionTask(RecognitionRequest& request, ResultHandler handler) override;

private:
  // The decoder's configuration keeps pointers into these for as long as it lives.
  std::vector<std::string> arguments_;
  ps_decoder_s* decoder_ = nullptr;
};

}  // namespace zandrel::speech::linux
