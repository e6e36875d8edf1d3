/*
 * Turns events into single output lines; fail() writes its line first, since the exit ends the
 * process.
 */
#include "speech/events.h"

#include <string>

namespace zandrel::speech {

void emit(SpeechPlatform& platform, const Json& event) {
  std::string text;
  try {
    text = event.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception&) {
    // An event that cannot be serialised is dropped without a line.
    return;
  }
  platform.process.writeLine(text);
}

void fail(SpeechPlatform& platform, std::string_view reasonCode, std::string_view text) {
  emit(platform, Json{{"error", text}, {"reason", reasonCode}});
  platform.process.exit(1);
}

}  // namespace zandrel::speech
