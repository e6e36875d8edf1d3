#pragma once

#include "platform/speech_audio.h"
#include "platform/speech_authorisation.h"
#include "platform/speech_main_queue.h"
#include "platform/speech_process.h"
#include "platform/speech_recognizer.h"

namespace zandrel::speech {

// Everything the dictation logic may ask of the machine. The shipped program gets the real backend
// of its OS; tests get the simulation.
struct SpeechPlatform {
  SpeechAuthorisation& authorisation;
  Recognizers& recognizers;
  AudioEngine& audio;
  MainQueue& mainQueue;
  SpeechProcess& process;
};

}  // namespace zandrel::speech
