#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sim/speech/speech_sim.h"
#include "speech/commands.h"
#include "speech/events.h"
#include "speech/startup.h"
#include "speech/state.h"

namespace zandrel::speech {

// A whole dictation process on the simulated machine: start it with an end-point argument, let the
// scene play out on the virtual clock, then read the event lines with their times.
struct SimRun {
  using Timeline = std::vector<std::pair<int64_t, Json>>;

  sim::SimSpeech machine;
  SpeechState state;

  SpeechPlatform& platform() { return machine.platform(); }
  sim::SimRecognition& recognition() { return machine.recognizers.recognition; }

  void launch(std::optional<std::string_view> endpointArgument) {
    startUp(state, platform(), endpointArgument);
  }
  // Starts the process and plays the whole scene.
  void launchAndRun(std::optional<std::string_view> endpointArgument) {
    launch(endpointArgument);
    run();
  }
  void run() { machine.loop.run(); }

  // The host's commands, as the command reader thread delivers them at a time.
  void finishAt(int64_t ms) {
    machine.loop.at(ms, [this] { machine.loop.post([this] { finishCommand(state, platform()); }); });
  }
  void stopAt(int64_t ms) {
    machine.loop.at(ms, [this] { machine.process.exit(0); });
  }

  // The scripted recognizer's answers.
  void hears(int64_t ms, std::string text) {
    recognition().whileListening.push_back({ms, RecognitionResult{std::move(text), false}, std::nullopt});
  }
  void answersEndOfAudio(int64_t afterMs, std::string text) {
    recognition().afterAudioEnds = sim::ScriptedAnswer{afterMs, RecognitionResult{std::move(text), true}, std::nullopt};
  }

  // Every event line with its virtual time.
  Timeline events() const {
    std::vector<std::pair<int64_t, Json>> all;
    for (const auto& line : machine.process.lines) all.emplace_back(line.atMs, Json::parse(line.text));
    return all;
  }
  std::optional<int> exitStatus() const { return machine.loop.exitStatus; }

  static Json ready() { return Json{{"ready", true}}; }
  static Json partial(std::string_view text) { return Json{{"partial", true}, {"text", text}}; }
  static Json final(std::string_view text) { return Json{{"partial", false}, {"text", text}}; }
  static Json error(std::string_view reasonCode, std::string_view text) {
    return Json{{"error", text}, {"reason", reasonCode}};
  }
};

struct SpeechRunTest : testing::Test, SimRun {};

}  // namespace zandrel::speech
