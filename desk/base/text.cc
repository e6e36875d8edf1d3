#include "desk/base/text.h"

#include <unicode/utf8.h>

#include "desk/base/unicode_library.h"

namespace zandrel {

namespace {

template <typename Visit>
void forEachCharacter(const std::string& text, Visit visit) {
  std::u16string unicode = toUtf16(text);
  std::u16string_view view = unicode;
  forEachCharacter16(view, [&](size_t start, size_t end) { return visit(toUtf8(view.substr(start, end - start))); });
}

bool isAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The only ASCII space separator is the space itself, so ASCII text needs no ICU.
bool isHorizontalSpace(UChar32 c) {
  if (c < 0x80) return c == ' ' || c == '\t';
  return unicode().charType(c) == U_SPACE_SEPARATOR;
}

bool isLineBreak(UChar32 c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template <typename Trimmed>
std::string trimWith(const std::string& text, Trimmed trimmed) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !trimmed(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    // The last character starts at most three continuation bytes back; reading forward from there
    // must end exactly at the end, or the text ends in an ill-formed sequence. (U8_PREV would do
    // this but calls into ICU.)
    int32_t previous = end - 1;
    while (previous > start && end - previous < 4 && U8_IS_TRAIL(bytes[previous])) --previous;
    int32_t next = previous;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || next != end || !trimmed(c)) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace

std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  forEachCharacter(text, [&](std::string piece) {
    out.push_back(std::move(piece));
    return true;
  });
  return out;
}

size_t characterCount(const std::string& text) {
  size_t count = 0;
  forEachCharacter(text, [&](std::string) {
    ++count;
    return true;
  });
  return count;
}

std::string firstCharacters(const std::string& text, size_t n) {
  std::string out;
  size_t taken = 0;
  forEachCharacter(text, [&](std::string piece) {
    if (taken == n) return false;
    out += piece;
    ++taken;
    return true;
  });
  return out;
}

std::string lowercased(const std::string& text) {
  // Key names, directions and most queries are ASCII, whose full lower-casing is A-Z to a-z alone:
  // those requests need not load ICU.
  if (isAscii(text)) {
    std::string out = text;
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  return toUtf8(lowercased16(toUtf16(text)));
}

std::string trimHorizontal(const std::string& text) { return trimWith(text, isHorizontalSpace); }

std::string trimWhitespace(const std::string& text) {
  return trimWith(text, [](UChar32 c) { return isHorizontalSpace(c) || isLineBreak(c); });
}

}  // namespace zandrel
