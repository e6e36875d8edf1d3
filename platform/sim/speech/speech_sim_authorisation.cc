/*
 * Counts each prompt and puts its answer on the loop, so the callback does not run inside the
 * request, even with a delay of 0.
 */
#include "platform/sim/speech/speech_sim_authorisation.h"

namespace zandrel::speech::sim {

void SimSpeechAuthorisation::requestSpeech(std::function<void(SpeechAccess)> answer) {
  ++speechRequests;
  if (!speechAnswerAfterMs) return;
  // The status is copied now, so changing the scene while the prompt shows does not alter its
  // answer.
  loop_.at(loop_.nowMs() + *speechAnswerAfterMs, [answer = std::move(answer), status = speechStatus] { answer(status); });
}

MicrophoneAccess SimSpeechAuthorisation::microphoneStatus() {
  ++micStatusReads;
  return micStatus;
}

void SimSpeechAuthorisation::requestMicrophone(std::function<void(bool granted)> answer) {
  ++micRequests;
  if (!micAnswerAfterMs) return;
  loop_.at(loop_.nowMs() + *micAnswerAfterMs, [answer = std::move(answer), granted = micGranted] { answer(granted); });
}

}  // namespace zandrel::speech::sim
