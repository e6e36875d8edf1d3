#include "desk/base/text.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace zandrel {

namespace {

template <typename Visit>
void forEachCharacter(const std::string& text, Visit visit) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return;
  breaks->setText(unicode);
  int32_t start = breaks->first();
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
    std::string piece;
    unicode.tempSubStringBetween(start, end).toUTF8String(piece);
    if (!visit(std::move(piece))) return;
  }
}

bool isHorizontalSpace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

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
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, 0, previous, c);
    if (c < 0 || !trimmed(c)) break;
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
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string trimHorizontal(const std::string& text) { return trimWith(text, isHorizontalSpace); }

std::string trimWhitespace(const std::string& text) {
  return trimWith(text, [](UChar32 c) { return isHorizontalSpace(c) || isLineBreak(c); });
}

}  // namespace zandrel
