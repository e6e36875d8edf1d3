#pragma once

#include "platform/sim/speech/speech_sim_audio.h"
#include "platform/sim/speech/speech_sim_authorisation.h"
#include "platform/sim/speech/speech_sim_loop.h"
#include "platform/sim/speech/speech_sim_process.h"
#include "platform/sim/speech/speech_sim_recognizer.h"
#include "platform/speech/platform.h"

namespace zandrel::speech::sim {

// A whole simulated machine for the dictation program: permissions, microphone, recognizer, the
// main queue and the process, all on one virtual timeline. Tests set the scene through the public
// parts, then hand platform() to the logic and run the loop.
class SimSpeech {
public:
  SimSpeech() : platform_{authorisation, recognizers, audio, loop, process, words} {}
  SimSpeech(const SimSpeech&) = delete;
  SimSpeech& operator=(const SimSpeech&) = delete;

  SpeechPlatform& platform() { return platform_; }

  SimSpeechLoop loop;
  SimSpeechProcess process{loop};
  SimSpeechAuthorisation authorisation{loop};
  SimAudioEngine audio{loop};
  SimRecognizers recognizers{loop};

private:
  SpeechWords words = macSpeechWords();
  SpeechPlatform platform_;
};

}  // namespace zandrel::speech::sim
