#include "speech/startup.h"

#include <memory>

#include "speech/dictation.h"
#include "speech/endpoint.h"
#include "speech/events.h"

namespace zandrel::speech {

void startUp(SpeechState& state, SpeechPlatform& platform, std::optional<std::string_view> endpointArgument) {
  state.endpointMs = parseEndpointMs(endpointArgument);
  state.dictation = nullptr;
  platform.authorisation.requestSpeech([&state, &platform](SpeechAccess access) {
    // Posting makes the next step run from the main queue, whichever thread delivers the answer.
    platform.mainQueue.post([&state, &platform, access] { onSpeechAnswer(state, platform, access); });
  });
}

void onSpeechAnswer(SpeechState& state, SpeechPlatform& platform, SpeechAccess access) {
  switch (access) {
    case SpeechAccess::authorised:
      return requestMicrophone(state, platform);
    case SpeechAccess::denied:
    case SpeechAccess::restricted:
      // fail() is declared noreturn, so this case cannot run on into the next.
      fail(platform, reason::kSpeechPermission, message::kSpeechTurnedOff);
    case SpeechAccess::notDetermined:
    case SpeechAccess::unknown:
      break;
  }
  fail(platform, reason::kSpeechPermission, message::kSpeechNotAllowed);
}

void requestMicrophone(SpeechState& state, SpeechPlatform& platform) {
  // Only notDetermined leads to a prompt; restricted, denied and unknown fail at once.
  MicrophoneAccess access = platform.authorisation.microphoneStatus();
  if (access == MicrophoneAccess::authorised) {
    begin(state, platform);
  } else if (access == MicrophoneAccess::notDetermined) {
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
    fail(platform, reason::kEngineError, platform.words.noRecognizer);
  }
  state.dictation = std::make_shared<Dictation>(platform, state.endpointMs, std::move(recognizer));
  state.dictation->start();
}

}  // namespace zandrel::speech
