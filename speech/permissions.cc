/*
 * Runs start-up as a chain: end-point, speech access, microphone access, recognizer, Dictation.
 * Access statuses are plain integers here, and each refusal ends the process through fail(). The
 * answers to both prompts are posted to the main queue before the chain goes on. The callbacks
 * capture state and platform by reference, so both must outlive any pending answer.
 */
#include "speech/permissions.h"

#include <memory>

#include "speech/dictation.h"
#include "speech/endpoint.h"
#include "speech/events.h"

namespace zandrel::speech {

void startUp(SpeechState& state, SpeechPlatform& platform, std::optional<std::string_view> endpointArgument) {
  // Stored before the request, because begin() reads it once access is granted.
  state.endpointMs = parseEndpointMs(endpointArgument);
  state.dictation = nullptr;
  platform.authorisation.requestSpeech([&state, &platform](int status) {
    platform.mainQueue.post([&state, &platform, status] { onSpeechAnswer(state, platform, status); });
  });
}

void onSpeechAnswer(SpeechState& state, SpeechPlatform& platform, int status) {
  if (status == kSpeechAuthorised) {
    requestMicrophone(state, platform);
  } else if (status == kSpeechDenied || status == kSpeechRestricted) {
    fail(platform, reason::kSpeechPermission, message::kSpeechTurnedOff);
  } else {
    // Any status other than the three named above lands here, 4 and -1 included.
    fail(platform, reason::kSpeechPermission, message::kSpeechNotAllowed);
  }
}

void requestMicrophone(SpeechState& state, SpeechPlatform& platform) {
  int status = platform.authorisation.microphoneStatus();
  if (status == kMicrophoneAuthorised) {
    begin(state, platform);
  } else if (status == kMicrophoneNotDetermined) {
    platform.authorisation.requestMicrophone([&state, &platform](bool granted) {
      platform.mainQueue.post([&state, &platform, granted] {
        if (granted) {
          begin(state, platform);
        } else {
          fail(platform, reason::kMicPermission, message::kMicNotAllowed);
        }
      });
    });
  } else {
    fail(platform, reason::kMicPermission, message::kMicTurnedOff);
  }
}

void begin(SpeechState& state, SpeechPlatform& platform) {
  std::unique_ptr<Recognizer> recognizer = platform.recognizers.forUserLanguage();
  // Only a language without any recognizer falls back to US English; one that exists but is
  // unavailable right now is reported, not replaced.
  if (!recognizer) recognizer = platform.recognizers.forLocale("en-US");
  if (!recognizer || !recognizer->isAvailable()) {
    // fail() does not return, so the lines below can rely on an available recognizer.
    fail(platform, reason::kEngineError, message::kNoRecognizer);
  }
  state.dictation = std::make_shared<Dictation>(platform, state.endpointMs, std::move(recognizer));
  state.dictation->start();
}

}  // namespace zandrel::speech
