#pragma once

#include <string>

namespace zandrel::speech {

// The sentences of the dictation program that name the operating system or what to install: each
// backend says what is true where it runs.
struct SpeechWords {
  // No recognizer for the user's language or US English is available right now.
  std::string noRecognizer;
};

// The words of the desktop the dictation program was first written for; the simulation says these.
inline SpeechWords macSpeechWords() {
  return {"Speech recognition isn't available for this Mac's language right now."};
}

}  // namespace zandrel::speech
