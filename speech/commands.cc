#include "speech/commands.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "speech/dictation.h"

namespace zandrel::speech {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

bool isHorizontalSpace(char32_t c) {
  return c == U'\t' || c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point that starts at text[0]; sets length to its byte count. Malformed and
// overlong sequences decode as kInvalid.
char32_t decodeFirst(std::string_view text, size_t& length) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  length = 1;
  if (lead < 0x80) return lead;
  size_t extra = 0;
  if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
  else if (lead >= 0xE0 && lead <= 0xEF) extra = 2;
  else if (lead >= 0xF0 && lead <= 0xF4) extra = 3;
  if (extra == 0 || text.size() <= extra) return kInvalid;
  char32_t c = lead & (0x3F >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kInvalid;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra]) return kInvalid;
  length = extra + 1;
  return c;
}

}  // namespace

std::string_view trimHorizontal(std::string_view line) {
  for (;;) {
    if (line.empty()) return line;
    size_t length = 0;
    if (!isHorizontalSpace(decodeFirst(line, length))) break;
    line.remove_prefix(length);
  }
  for (;;) {
    if (line.empty()) return line;
    // The last code point starts at the last byte that is not a continuation byte.
    size_t start = line.size() - 1;
    while (start > 0 && line.size() - start < 4 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
    size_t length = 0;
    char32_t c = decodeFirst(line.substr(start), length);
    if (start + length != line.size() || !isHorizontalSpace(c)) break;
    line.remove_suffix(length);
  }
  return line;
}

Command commandOf(std::string_view line) {
  std::string_view word = trimHorizontal(line);
  if (word == "finish") return Command::finish;
  if (word == "stop") return Command::stop;
  return Command::other;
}

void finishCommand(SpeechState& state, SpeechPlatform& platform) {
  if (state.dictation) {
    state.dictation->endAudio();
  } else {
    platform.process.exit(0);
  }
}

void readCommands(std::FILE* input, SpeechState& state, SpeechPlatform& platform) {
  char* buffer = nullptr;
  size_t capacity = 0;
  for (;;) {
    ssize_t length = getline(&buffer, &capacity, input);
    if (length < 0) break;
    std::string_view line(buffer, static_cast<size_t>(length));
    // A line ends in a line feed or in a carriage return and a line feed; a lone carriage return
    // stays part of the line.
    if (line.ends_with('\n')) {
      line.remove_suffix(1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    Command command = commandOf(line);
    if (command == Command::stop) break;
    if (command == Command::finish) {
      platform.mainQueue.post([&state, &platform] { finishCommand(state, platform); });
    }
  }
  std::free(buffer);
  platform.process.exit(0);
}

}  // namespace zandrel::speech
