/*
 * Checks parseEndpointMs() against a table in which every refused text must give 0, just as a
 * missing argument does.
 */
#include "speech/endpoint.h"

#include <gtest/gtest.h>

namespace zandrel::speech {
namespace {

TEST(ParseEndpointMs, AcceptsOnlyWholeSignedDecimalsWithin64Bits) {
  struct Case {
    std::optional<std::string_view> argument;
    int64_t expected;
  };
  // The last rows probe the limits: 9223372036854775808 is refused but is accepted with a minus,
  // as INT64_MIN. 18446744073709551615 still parses as unsigned and fails the range check, while
  // 18446744073709551616 already overflows from_chars.
  const Case cases[] = {
      {std::nullopt, 0},
      {"", 0},
      {"1500", 1500},
      {"+1500", 1500},
      {"-250", -250},
      {"0", 0},
      {"007", 7},
      {"abc", 0},
      {"15a", 0},
      {"1500.0", 0},
      {"1.5", 0},
      {" 1500", 0},
      {"1500 ", 0},
      {"+", 0},
      {"-", 0},
      {"+-5", 0},
      {"--5", 0},
      {"++5", 0},
      {"1e3", 0},
      {"0x10", 0},
      {"\xd9\xa1", 0},  // ARABIC-INDIC DIGIT ONE is not an ASCII digit
      {"9223372036854775807", INT64_MAX},
      {"+9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", 0},
      {"-9223372036854775809", 0},
      {"18446744073709551615", 0},  // fits 64 bits unsigned, not signed
      {"-18446744073709551616", 0},
      {"99999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    // The argument is printed on failure because the loop sets no trace.
    EXPECT_EQ(parseEndpointMs(c.argument), c.expected) << (c.argument ? std::string(*c.argument) : "(none)");
  }
}

}  // namespace
}  // namespace zandrel::speech
