#pragma once

#include <cstdio>
#include <string_view>

#include "platform/speech/platform.h"
#include "speech/state.h"

namespace zandrel::speech {

enum class Command { finish, stop, other };

// Removes horizontal white space from both ends: tab and every Unicode space separator, never a
// line break. Bytes that are not valid UTF-8 are not white space.
std::string_view trimHorizontal(std::string_view line);

// The command a line (without its line end) carries: exact and case-sensitive after trimming.
Command commandOf(std::string_view line);

// "finish" on the main thread: ends listening, or ends the process when dictation has not begun.
void finishCommand(SpeechState& state, SpeechPlatform& platform);

// The command reader: reads input line by line on its own thread, hands "finish" to the main
// queue, and ends the process with status 0 on "stop" or at the end of input.
[[noreturn]] void readCommands(std::FILE* input, SpeechState& state, SpeechPlatform& platform);

}  // namespace zandrel::speech
