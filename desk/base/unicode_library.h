#pragma once

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <string>
#include <string_view>

namespace zandrel {

// ICU's C functions that the text rules use, looked up in ICU's common library the first time one is
// wanted: the library and its data are large and most requests never need them, so the program does
// not link with ICU and start-up maps none of it. Call ICU only through these pointers (a direct call
// would link it again); the macros of unicode/utf8.h and utf16.h are fine where they expand to inline
// code, but not U8_PREV and the others that call one of ICU's *Body functions.
struct UnicodeFunctions {
  decltype(&u_strFromUTF8WithSub) fromUtf8;
  decltype(&u_strToUTF8WithSub) toUtf8;
  decltype(&u_strToLower) toLower;
  decltype(&ubrk_open) openBreaks;
  decltype(&ubrk_close) closeBreaks;
  decltype(&ubrk_first) firstBreak;
  decltype(&ubrk_next) nextBreak;
  decltype(&u_charType) charType;
  decltype(&u_hasBinaryProperty) hasBinaryProperty;
  decltype(&u_getIntPropertyValue) intPropertyValue;
};

// Loads ICU on the first call. Throws std::runtime_error, naming the library, when it cannot be
// loaded or lacks one of the functions; a later call tries again.
const UnicodeFunctions& unicode();

// UTF-8 to UTF-16 and back; each ill-formed sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Full Unicode lower-casing without a locale's rules ("İ" becomes "i" and a combining dot).
std::u16string lowercased16(std::u16string_view text);

// Calls visit(start, end) with the bounds of each user-perceived character (extended grapheme
// cluster) of text in turn, until visit returns false. Visits nothing when ICU cannot make a break
// iterator.
template <typename Visit>
void forEachCharacter16(std::u16string_view text, Visit visit) {
  const UnicodeFunctions& icu = unicode();
  UErrorCode status = U_ZERO_ERROR;
  // The root locale (""): a null locale would be the process's default. A null text would leave the
  // iterator without one.
  UBreakIterator* breaks = icu.openBreaks(UBRK_CHARACTER, "", text.empty() ? u"" : text.data(),
                                          static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return;
  struct Close {
    const UnicodeFunctions& icu;
    UBreakIterator* breaks;
    ~Close() { icu.closeBreaks(breaks); }
  } close{icu, breaks};
  int32_t start = icu.firstBreak(breaks);
  for (int32_t end = icu.nextBreak(breaks); end != UBRK_DONE; start = end, end = icu.nextBreak(breaks)) {
    if (!visit(static_cast<size_t>(start), static_cast<size_t>(end))) return;
  }
}

}  // namespace zandrel
