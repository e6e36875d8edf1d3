#pragma once

#include <functional>

namespace zandrel::speech {

// Speech-recognition authorisation status: 0 not determined, 1 denied, 2 restricted, 3 authorised.
// Microphone authorisation status: 0 not determined, 1 restricted, 2 denied, 3 authorised.
// Both are plain integers because a platform may answer with a value not listed here.
inline constexpr int kSpeechDenied = 1;
inline constexpr int kSpeechRestricted = 2;
inline constexpr int kSpeechAuthorised = 3;
inline constexpr int kMicrophoneNotDetermined = 0;
inline constexpr int kMicrophoneAuthorised = 3;

// The user's permission to recognise speech and to use the microphone.
class SpeechAuthorisation {
public:
  virtual ~SpeechAuthorisation() = default;
  // Asks for speech-recognition access, prompting only if the user was never asked. The answer
  // (a speech status) arrives once, on a thread of the platform's choosing.
  virtual void requestSpeech(std::function<void(int status)> answer) = 0;
  // The current microphone status, without prompting.
  virtual int microphoneStatus() = 0;
  // Prompts for microphone access. The answer arrives once, on a thread of the platform's choosing.
  virtual void requestMicrophone(std::function<void(bool granted)> answer) = 0;
};

}  // namespace zandrel::speech
