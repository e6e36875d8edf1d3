#include "platform/linux/speech/sphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace zandrel::speech::linux {

namespace {

// The sample rate the acoustic models are trained on.
constexpr double kModelRate = 16000;

// Model directory names of the languages a recognizer can be made for.
const std::map<std::string, std::string>& modelDirectories() {
  static const std::map<std::string, std::string> directories = {{"en-US", "en-us"}};
  return directories;
}

std::optional<SphinxModel> modelFor(const std::string& modelRoot, const std::string& locale) {
  auto it = modelDirectories().find(locale);
  if (it == modelDirectories().end()) return std::nullopt;
  std::filesystem::path directory = std::filesystem::path(modelRoot) / it->second;
  SphinxModel model{(directory / it->second).string(), (directory / (it->second + ".lm.bin")).string(),
                    (directory / ("cmudict-" + it->second + ".dict")).string()};
  std::error_code error;
  if (!std::filesystem::is_directory(model.acousticModel, error)) return std::nullopt;
  return model;
}

// Audio waiting for the decoder. Buffers are copied, since the audio thread reuses its own.
class SphinxRequest : public RecognitionRequest {
public:
  void append(const AudioBuffer& buffer) override {
    uint32_t channels = buffer.format.channelCount;
    if (channels == 0) return;
    std::vector<int16_t> mono(buffer.samples.size() / channels);
    for (size_t frame = 0; frame < mono.size(); ++frame) {
      int sum = 0;
      for (uint32_t c = 0; c < channels; ++c) sum += buffer.samples[frame * channels + c];
      mono[frame] = static_cast<int16_t>(sum / static_cast<int>(channels));
    }
    {
      std::lock_guard lock(mutex_);
      if (ended_) return;
      if (buffer.format.sampleRate != kModelRate) wrongRate_ = true;
      chunks_.push_back(std::move(mono));
    }
    ready_.notify_one();
  }

  void endAudio() override {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ready_.notify_one();
  }

  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    ready_.notify_one();
  }

  enum class Next { chunk, end, wrongRate, cancelled };
  // Waits for the next piece of audio, the end of it, or cancellation.
  Next next(std::vector<int16_t>& chunk) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return cancelled_ || wrongRate_ || ended_ || !chunks_.empty(); });
    if (cancelled_) return Next::cancelled;
    if (wrongRate_) return Next::wrongRate;
    if (chunks_.empty()) return Next::end;
    chunk = std::move(chunks_.front());
    chunks_.pop_front();
    return Next::chunk;
  }

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::vector<int16_t>> chunks_;
  bool ended_ = false;
  bool wrongRate_ = false;
  bool cancelled_ = false;
};

// Decodes the request's audio on its own thread and calls the handler from there.
class SphinxTask : public RecognitionTask {
public:
  SphinxTask(ps_decoder_t* decoder, SphinxRequest& request, ResultHandler handler)
      : decoder_(decoder), request_(request), partials_(request.options.reportPartialResults),
        handler_(std::move(handler)), thread_([this] { decode(); }) {}

  ~SphinxTask() override {
    request_.cancel();
    thread_.join();
  }

private:
  void decode();
  // The text of the finished utterances followed by the current one's.
  std::string transcript(const char* current) const;
  void report(const std::string& text, bool isFinal) { handler_(RecognitionResult{text, isFinal}, std::nullopt); }
  void failed(const char* description) { handler_(std::nullopt, std::string(description)); }

  ps_decoder_t* decoder_;
  SphinxRequest& request_;
  bool partials_;
  ResultHandler handler_;
  std::string heard_;  // finished utterances
  std::thread thread_;
};

std::string SphinxTask::transcript(const char* current) const {
  std::string text = heard_;
  if (current && *current) {
    if (!text.empty()) text += ' ';
    text += current;
  }
  return text;
}

void SphinxTask::decode() {
  if (!decoder_) return failed("The recognizer's model did not load.");
  if (ps_start_utt(decoder_) < 0) return failed("The recognizer could not start listening.");
  bool inUtterance = false;
  std::string lastReported;
  std::vector<int16_t> chunk;
  for (;;) {
    SphinxRequest::Next next = request_.next(chunk);
    if (next == SphinxRequest::Next::cancelled) return;
    if (next == SphinxRequest::Next::wrongRate) return failed("The audio is not at the recognizer's sample rate.");
    if (next == SphinxRequest::Next::end) break;
    if (ps_process_raw(decoder_, chunk.data(), chunk.size(), FALSE, FALSE) < 0) {
      return failed("The recognizer could not process the audio.");
    }
    bool inSpeech = ps_get_in_speech(decoder_) != 0;
    std::string text;
    if (inSpeech) {
      inUtterance = true;
      text = transcript(ps_get_hyp(decoder_, nullptr));
    } else if (inUtterance) {
      // The speaker paused: finish this utterance with the full search and start the next.
      inUtterance = false;
      ps_end_utt(decoder_);
      heard_ = transcript(ps_get_hyp(decoder_, nullptr));
      text = heard_;
      if (ps_start_utt(decoder_) < 0) return failed("The recognizer could not start listening.");
    } else {
      continue;
    }
    // Only a change is news; a repeated text would keep pushing the silence end-point back.
    if (partials_ && text != lastReported) {
      lastReported = text;
      report(text, false);
    }
  }
  ps_end_utt(decoder_);
  report(inUtterance ? transcript(ps_get_hyp(decoder_, nullptr)) : heard_, true);
}

}  // namespace

std::string installedModelRoot() {
  // Taken from the package's pkg-config file when the program is built.
  return ZANDREL_SPHINX_MODEL_DIR;
}

std::string userLanguageTag(const char* lcAll, const char* lcMessages, const char* lang) {
  const char* chosen = nullptr;
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value && *value) {
      chosen = value;
      break;
    }
  }
  if (!chosen) return "";
  std::string tag(chosen);
  tag = tag.substr(0, tag.find_first_of(".@"));
  if (tag == "C" || tag == "POSIX") return "";
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

const SphinxSettings& dictationSettings() {
  // Most of the first pass's time goes to words it carries on after they have ended; a word exit
  // 1e-20 of the best one's score is never part of the answer on dictated sentences, while the
  // default beam (7e-29) keeps thousands of them alive. Narrowing the word-exit beam alone cut
  // decoding time by a quarter with the same word errors on the benchmark's sentences (and fewer
  // on held-out ones); the phone and HMM beams and the HMM cap cost words for their time.
  static const SphinxSettings settings = {{"-wbeam", "1e-20"}};
  return settings;
}

SphinxRecognizers::SphinxRecognizers(std::string modelRoot, SphinxSettings settings)
    : modelRoot_(std::move(modelRoot)), settings_(std::move(settings)) {
  // The decoder reports its progress on standard error unless told otherwise.
  err_set_logfp(nullptr);
}

std::unique_ptr<Recognizer> SphinxRecognizers::forUserLanguage() {
  std::string tag = userLanguageTag(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  if (tag.empty()) return nullptr;
  return forLocale(tag);
}

std::unique_ptr<Recognizer> SphinxRecognizers::forLocale(const std::string& locale) {
  std::optional<SphinxModel> model = modelFor(modelRoot_, locale);
  if (!model) return nullptr;
  return std::make_unique<SphinxRecognizer>(*model, settings_);
}

namespace {

// PocketSphinx ends the whole process when a model file it needs is missing, so a model is only
// handed to it when every file is there. (A file that is present but damaged can still end it.)
bool modelComplete(const SphinxModel& model) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path acoustic(model.acousticModel);
  for (const char* name : {"mdef", "means", "variances", "transition_matrices", "noisedict"}) {
    if (!fs::is_regular_file(acoustic / name, error)) return false;
  }
  if (!fs::is_regular_file(acoustic / "sendump", error) && !fs::is_regular_file(acoustic / "mixture_weights", error)) {
    return false;
  }
  return fs::is_regular_file(model.languageModel, error) && fs::is_regular_file(model.dictionary, error);
}

}  // namespace

SphinxRecognizer::SphinxRecognizer(const SphinxModel& model, const SphinxSettings& settings) {
  if (!modelComplete(model)) return;
  arguments_ = {"zandrel-speech", "-hmm", model.acousticModel, "-lm", model.languageModel,
                "-dict", model.dictionary, "-logfn", "/dev/null"};
  for (const auto& [name, value] : settings) {
    arguments_.push_back(name);
    arguments_.push_back(value);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments_) argv.push_back(argument.data());
  cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), TRUE);
  if (!config) return;
  decoder_ = ps_init(config);
  cmd_ln_free_r(config);
}

SphinxRecognizer::~SphinxRecognizer() {
  if (decoder_) ps_free(decoder_);
}

std::unique_ptr<RecognitionRequest> SphinxRecognizer::newRequest() { return std::make_unique<SphinxRequest>(); }

std::unique_ptr<RecognitionTask> SphinxRecognizer::recognitionTask(RecognitionRequest& request, ResultHandler handler) {
  return std::make_unique<SphinxTask>(decoder_, static_cast<SphinxRequest&>(request), std::move(handler));
}

}  // namespace zandrel::speech::linux
