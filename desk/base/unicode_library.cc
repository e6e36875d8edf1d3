#include "desk/base/unicode_library.h"

#include <unicode/uvernum.h>

#include "platform/loading/lazy_library.h"

namespace zandrel {

namespace {

// The library's file name follows the ICU the program is compiled against.
constexpr const char* kLibraryName = "libicuuc.so." ZANDREL_LAZY_NAME(U_ICU_VERSION_MAJOR_NUM);

// ICU's exported names carry its major version, which its headers add with a macro; the lookup
// spells each function through that macro, so it follows whichever ICU the program is compiled against.
UnicodeFunctions load() {
  static LazyLibrary library("The Unicode library (ICU)", kLibraryName);
  return UnicodeFunctions{
      .fromUtf8 = ZANDREL_LAZY_FUNCTION(library, u_strFromUTF8WithSub),
      .toUtf8 = ZANDREL_LAZY_FUNCTION(library, u_strToUTF8WithSub),
      .toLower = ZANDREL_LAZY_FUNCTION(library, u_strToLower),
      .openBreaks = ZANDREL_LAZY_FUNCTION(library, ubrk_open),
      .closeBreaks = ZANDREL_LAZY_FUNCTION(library, ubrk_close),
      .firstBreak = ZANDREL_LAZY_FUNCTION(library, ubrk_first),
      .nextBreak = ZANDREL_LAZY_FUNCTION(library, ubrk_next),
      .charType = ZANDREL_LAZY_FUNCTION(library, u_charType),
      .hasBinaryProperty = ZANDREL_LAZY_FUNCTION(library, u_hasBinaryProperty),
      .intPropertyValue = ZANDREL_LAZY_FUNCTION(library, u_getIntPropertyValue),
  };
}

}  // namespace

const UnicodeFunctions& unicode() {
  // A static's initializer runs once even when threads race to it; when it throws, the next call
  // runs it again.
  static const UnicodeFunctions functions = load();
  return functions;
}

std::u16string toUtf16(std::string_view utf8) {
  // Never more UTF-16 code units than UTF-8 bytes.
  std::u16string out(utf8.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  unicode().fromUtf8(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                     static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  // At most three UTF-8 bytes per UTF-16 code unit.
  std::string out(utf16.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  unicode().toUtf8(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                   static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

std::u16string lowercased16(std::u16string_view text) {
  const UnicodeFunctions& icu = unicode();
  // Lower-casing rarely lengthens text; when it does, ICU says by how much and the second try fits.
  std::u16string out(text.size() + 8, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale (""): a null locale would be the process's default, with its own rules.
    int32_t length = icu.toLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                 static_cast<int32_t>(text.size()), "", &status);
    if (U_SUCCESS(status)) {
      out.resize(static_cast<size_t>(length));
      return out;
    }
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    out.assign(static_cast<size_t>(length), u'\0');
  }
  return {};
}

}  // namespace zandrel
