#pragma once

#include <functional>

namespace zandrel::speech {

// The user's answer about speech recognition. A backend maps its platform's own values here;
// anything it cannot place is `unknown`, which the logic treats as not allowed.
enum class SpeechAccess { notDetermined, denied, restricted, authorised, unknown };

// The microphone's access status, read without prompting; `unknown` as above.
enum class MicrophoneAccess { notDetermined, restricted, denied, authorised, unknown };

// The user's permission to recognise speech and to use the microphone.
class SpeechAuthorisation {
public:
  virtual ~SpeechAuthorisation() = default;
  // Asks for speech-recognition access, prompting only if the user was never asked. The answer
  // arrives once, on a thread of the platform's choosing.
  virtual void requestSpeech(std::function<void(SpeechAccess access)> answer) = 0;
  // The current microphone status, without prompting.
  virtual MicrophoneAccess microphoneStatus() = 0;
  // Prompts for microphone access. The answer arrives once, on a thread of the platform's choosing.
  virtual void requestMicrophone(std::function<void(bool granted)> answer) = 0;
};

}  // namespace zandrel::speech
