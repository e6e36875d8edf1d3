#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/speech/platform.h"

namespace zandrel::speech {

using Json = nlohmann::json;

// Reason codes of the error event and the messages shown to the user with them.
namespace reason {
inline constexpr std::string_view kSpeechPermission = "speech-permission";
inline constexpr std::string_view kMicPermission = "mic-permission";
inline constexpr std::string_view kEngineError = "engine-error";
inline constexpr std::string_view kNoMicrophone = "no-microphone";
}  // namespace reason

namespace message {
inline constexpr std::string_view kSpeechTurnedOff = "Speech Recognition access is turned off for Zandrel Desktop.";
inline constexpr std::string_view kSpeechNotAllowed = "Speech Recognition access was not allowed.";
inline constexpr std::string_view kMicTurnedOff = "Microphone access is turned off for Zandrel Desktop.";
inline constexpr std::string_view kMicNotAllowed = "Microphone access was not allowed.";
inline constexpr std::string_view kNoMicrophone = "No microphone input is available.";
inline constexpr std::string_view kMicCouldNotStart = "The microphone couldn't start: ";
}  // namespace message

// Writes one event line: the compact JSON text, then a line feed. Text that is not valid UTF-8 is
// written with U+FFFD in place of the bad bytes, so that a final text is never lost to them.
void emit(SpeechPlatform& platform, const Json& event);

// Writes the error event {"error": message, "reason": reason} and ends the process with status 1.
[[noreturn]] void fail(SpeechPlatform& platform, std::string_view reasonCode, std::string_view text);

}  // namespace zandrel::speech
