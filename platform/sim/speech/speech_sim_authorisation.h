#pragma once

#include <cstdint>
#include <optional>

#include "platform/sim/speech/speech_sim_loop.h"
#include "platform/speech/authorisation.h"

namespace zandrel::speech::sim {

// The user's answers to the permission prompts, given after a delay on the virtual timeline.
class SimSpeechAuthorisation : public SpeechAuthorisation {
public:
  explicit SimSpeechAuthorisation(SimSpeechLoop& loop) : loop_(loop) {}
  void requestSpeech(std::function<void(SpeechAccess)> answer) override;
  MicrophoneAccess microphoneStatus() override;
  void requestMicrophone(std::function<void(bool granted)> answer) override;

  // Scene.
  SpeechAccess speechStatus = SpeechAccess::authorised;
  // How long the speech prompt shows before it is answered; none means it is never answered.
  std::optional<int64_t> speechAnswerAfterMs = 0;
  MicrophoneAccess micStatus = MicrophoneAccess::authorised;
  bool micGranted = true;
  std::optional<int64_t> micAnswerAfterMs = 0;

  // Records.
  int speechRequests = 0;
  int micStatusReads = 0;
  int micRequests = 0;

private:
  SimSpeechLoop& loop_;
};

}  // namespace zandrel::speech::sim
