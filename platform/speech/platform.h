#pragma once

#include "platform/speech/audio.h"
#include "platform/speech/authorisation.h"
#include "platform/speech/main_queue.h"
#include "platform/speech/process.h"
#include "platform/speech/recognizer.h"
#include "platform/speech/words.h"

namespace zandrel::speech {

// Everything the dictation logic may ask of the machine. The shipped program gets the real backend
// of its OS; tests get the simulation.
struct SpeechPlatform {
  SpeechAuthorisation& authorisation;
  Recognizers& recognizers;
  AudioEngine& audio;
  MainQueue& mainQueue;
  SpeechProcess& process;
  const SpeechWords& words;
};

}  // namespace zandrel::speech
