#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desk/base/json.h"

namespace zandrel {

// The only way tools read their arguments. Numbers may come as numeric strings, booleans as
// "true"/"1" or numbers, and a null value counts as missing. Failures throw TargetError with
// "Missing \"<key>\"" or the range message.

struct WholeRange {
  int64_t low = -1000000;
  int64_t high = 1000000;
};

std::string str(const Json& args, const std::string& key, std::optional<std::string> fallback = std::nullopt);
double num(const Json& args, const std::string& key, std::optional<double> fallback = std::nullopt);
// A number that must be finite and within the range before anything converts it: positions and
// sizes. Missing or unusable values behave as with num; the range message is whole's.
double numIn(const Json& args, const std::string& key, std::optional<double> fallback = std::nullopt,
             WholeRange range = {});
bool has(const Json& args, const std::string& key);
// Rounds half away from zero, then checks the range; the default is returned unchecked.
int64_t whole(const Json& args, const std::string& key, std::optional<int64_t> fallback = std::nullopt,
              WholeRange range = {});
bool flag(const Json& args, const std::string& key, bool fallback);
std::vector<std::string> keysOf(const Json& args);

// Lower-cased, with every character dropped that is neither a letter nor a number: the form in
// which names are compared loosely.
std::string squash(const std::string& text);

// A number parsed the way strtod reads it in the C locale, accepted only when the whole text is the
// number (no surrounding white space).
std::optional<double> parseNumber(const std::string& text);

// The shortest text that reads back to the same double: 11 → "11", 0.5 → "0.5", 1e20 → "1e+20",
// infinities "inf"/"-inf", not-a-number "nan".
std::string shortestNumberText(double value);

// The shortest text that reads back to the same double, always with a fraction in plain notation:
// 11 → "11.0", 1e20 → "1e+20", infinities "inf"/"-inf", not-a-number "nan".
std::string numberText(double value);

// Rounds to the nearest integer, halves away from zero.
double roundHalfAway(double value);

}  // namespace zandrel
