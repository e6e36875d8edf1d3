#pragma once

#include <optional>
#include <string_view>

#include "platform/speech/platform.h"
#include "speech/state.h"

namespace zandrel::speech {

// Start-up on the main thread: reads the end-point argument and asks for speech-recognition
// access. The answer continues the permission sequence on the main queue; nothing is captured
// until both permissions are granted.
void startUp(SpeechState& state, SpeechPlatform& platform, std::optional<std::string_view> endpointArgument);

// The permission sequence, each step on the main thread.
void onSpeechAnswer(SpeechState& state, SpeechPlatform& platform, SpeechAccess access);
void requestMicrophone(SpeechState& state, SpeechPlatform& platform);
// Picks the recognizer (the user's language, else US English), then creates and starts the one
// Dictation of the process.
void begin(SpeechState& state, SpeechPlatform& platform);

}  // namespace zandrel::speech
