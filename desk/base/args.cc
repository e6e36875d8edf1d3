#include "desk/base/args.h"

#include <unicode/utf16.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "desk/base/target_error.h"
#include "desk/base/unicode_library.h"

namespace zandrel {

namespace {

// The pointer leads into args and is good only as long as args lives unchanged. Arguments that are
// not an object count as having no keys.
const Json* present(const Json& args, const std::string& key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void missing(const std::string& key) { throw TargetError("Missing \"" + key + "\""); }

[[noreturn]] void outOfRange(const std::string& key, WholeRange range, double value) {
  throw TargetError("\"" + key + "\" must be a number from " + std::to_string(range.low) + " to " +
                    std::to_string(range.high) + " (got " + numberText(value) + ")");
}

// The unrounded number against both ends, inclusively; false for not-a-number.
bool within(double value, WholeRange range) {
  return value >= static_cast<double>(range.low) && value <= static_cast<double>(range.high);
}

// Booleans become "1" or "0", and other non-strings their compact JSON, so 42 gives "42". Invalid
// UTF-8 inside is replaced, as dump would otherwise throw.
std::string textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<double> numberOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return parseNumber(value.get<std::string>());
  return std::nullopt;
}

}  // namespace

std::optional<double> parseNumber(const std::string& text) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // strtod skips leading white space by itself, so it has to be refused beforehand.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  double value = strtod_l(text.c_str(), &end, cLocale);
  // Comparing with the full length refuses trailing text and also an embedded NUL, at which strtod
  // stops early.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::string shortestNumberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string numberText(double value) {
  std::string text = shortestNumberText(value);
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

double roundHalfAway(double value) { return std::round(value); }

std::string str(const Json& args, const std::string& key, std::optional<std::string> fallback) {
  if (const Json* value = present(args, key)) return textOf(*value);
  if (fallback) return *fallback;
  missing(key);
}

// A value that cannot be read as a number is treated like an absent one: "abc" gives the fallback,
// or "Missing" without one.
double num(const Json& args, const std::string& key, std::optional<double> fallback) {
  if (const Json* value = present(args, key)) {
    if (auto number = numberOf(*value)) return *number;
  }
  if (fallback) return *fallback;
  missing(key);
}

bool has(const Json& args, const std::string& key) { return present(args, key) != nullptr; }

// The fallback serves only an absent key. A present but unusable value throws "Missing" even when
// there is a fallback, since num is called without it.
int64_t whole(const Json& args, const std::string& key, std::optional<int64_t> fallback, WholeRange range) {
  if (!present(args, key)) {
    if (fallback) return *fallback;
    missing(key);
  }
  double value = num(args, key);
  double rounded = roundHalfAway(value);
  // Rounding comes first: up to 10, 10.4 passes as 10 while 10.6 becomes 11 and fails, and the
  // message shows the 10.6 that was given. Infinities and not-a-number fail too, which keeps them
  // from the integer cast.
  if (!within(rounded, range)) outOfRange(key, range, value);
  // The ends are compared as doubles, and INT64_MAX as a double is 2^63, one past what fits.
  if (rounded >= 9223372036854775807.0) return range.high;
  return static_cast<int64_t>(rounded);
}

// An absent key returns the fallback unchecked, but a fallback used for an unusable value still
// goes through the range check.
double numIn(const Json& args, const std::string& key, std::optional<double> fallback, WholeRange range) {
  if (!present(args, key) && fallback) return *fallback;
  double value = num(args, key, fallback);
  if (!within(value, range)) outOfRange(key, range, value);
  return value;
}

// Any string other than "true" or "1" is false, whatever the fallback. Arrays and objects give the
// fallback.
bool flag(const Json& args, const std::string& key, bool fallback) {
  const Json* value = present(args, key);
  if (!value) return fallback;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    return text == "true" || text == "1";
  }
  return fallback;
}

// Empty pieces between plus signs are dropped, so "cmd++c" gives cmd and c; the plus key itself
// can only be named in an array, whose elements are not split. An empty string gives an empty
// list, not an error.
std::vector<std::string> keysOf(const Json& args) {
  const Json* value = present(args, "keys");
  std::vector<std::string> keys;
  if (value && value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    size_t start = 0;
    while (start <= text.size()) {
      size_t plus = text.find('+', start);
      if (plus == std::string::npos) plus = text.size();
      if (plus > start) keys.push_back(text.substr(start, plus - start));
      start = plus + 1;
    }
    return keys;
  }
  if (value && value->is_array()) {
    for (const Json& element : *value) keys.push_back(textOf(element));
    return keys;
  }
  throw TargetError("Missing \"keys\"");
}

std::string squash(const std::string& text) {
  const UnicodeFunctions& icu = unicode();
  std::u16string lower = lowercased16(toUtf16(text));
  std::u16string kept;
  forEachCharacter16(lower, [&](size_t start, size_t end) {
    // The first code point decides for the whole character, so a combining accent stays with its
    // letter, while one standing alone is dropped.
    UChar32 first;
    U16_GET(lower.data(), 0, static_cast<int32_t>(start), static_cast<int32_t>(lower.size()), first);
    if (icu.hasBinaryProperty(first, UCHAR_ALPHABETIC) ||
        icu.intPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE) {
      kept.append(lower, start, end - start);
    }
    return true;
  });
  return toUtf8(kept);
}

}  // namespace zandrel
