// Decoding speed of the dictation recognizer on its own: each raw 16 kHz mono file is handed to a
// recognition request as fast as it can take it, in the tap's 1024-frame buffers, and the time
// until the final result is taken. Prints one JSON line per file.
//
// usage: speech_decode_bench [--decoder-defaults] [-OPTION VALUE]... FILE.raw...
// Decoder options given are applied over the settings dictation uses (over PocketSphinx's own
// defaults with --decoder-defaults), so that bench/speech_sweep.py can try settings.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/linux/speech/sphinx_recognizer.h"

namespace {

using namespace zandrel::speech;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process, all threads: unlike wall time, it does not grow when other work
// shares the machine.
double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

std::vector<int16_t> readSamples(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

nlohmann::json decodeFile(const char* path, const linux::SphinxSettings& settings) {
  std::vector<int16_t> samples = readSamples(path);
  linux::SphinxRecognizers recognizers(linux::installedModelRoot(), settings);
  Clock::time_point loadStart = Clock::now();
  std::unique_ptr<Recognizer> recognizer = recognizers.forLocale("en-US");
  double loadMs = msSince(loadStart);
  if (!recognizer || !recognizer->isAvailable()) return {{"file", path}, {"error", "no recognizer"}};

  std::unique_ptr<RecognitionRequest> request = recognizer->newRequest();
  request->options.reportPartialResults = true;
  std::promise<std::string> final;
  int partials = 0;
  auto task = recognizer->recognitionTask(*request, [&](std::optional<RecognitionResult> result,
                                                         std::optional<std::string> error) {
    if (error) final.set_value("(error: " + *error + ")");
    else if (result && result->isFinal) final.set_value(result->text);
    else if (result) ++partials;
  });
  Clock::time_point decodeStart = Clock::now();
  double cpuStart = processCpuMs();
  AudioFormat format{16000, 1};
  for (size_t at = 0; at < samples.size(); at += 1024) {
    size_t count = std::min<size_t>(1024, samples.size() - at);
    request->append(AudioBuffer{format, std::span<const int16_t>(samples.data() + at, count)});
  }
  Clock::time_point endAudio = Clock::now();
  request->endAudio();
  std::string text = final.get_future().get();
  double decodeMs = msSince(decodeStart);
  double cpuMs = processCpuMs() - cpuStart;
  return {{"file", path},          {"audioSeconds", samples.size() / 16000.0}, {"loadMs", loadMs},
          {"decodeMs", decodeMs},  {"cpuMs", cpuMs}, {"partials", partials},                      {"text", text},
          {"appendMs", std::chrono::duration<double, std::milli>(endAudio - decodeStart).count()}};
}

}  // namespace

int main(int argc, char** argv) {
  linux::SphinxSettings settings = linux::dictationSettings();
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "--decoder-defaults") == 0) {
    settings.clear();
    ++i;
  }
  // The decoder refuses an option given twice, so one named here replaces the shipped one.
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    std::erase_if(settings, [&](const auto& setting) { return setting.first == argv[i]; });
    settings.emplace_back(argv[i], argv[i + 1]);
  }
  for (; i < argc; ++i) std::printf("%s\n", decodeFile(argv[i], settings).dump().c_str());
  return 0;
}
