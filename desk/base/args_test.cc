/*
 * Pins down how the argument readers treat each JSON type, absent and null keys, limits and
 * malformed text, down to the exact error messages. Most tests build a small JSON object and
 * compare the value returned; failures go through one helper that turns the thrown error into
 * text, so a message and the lack of an error are checked alike. Table-driven cases print the
 * offending input when they fail.
 */
#include "desk/base/args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desk/base/target_error.h"

namespace zandrel {
namespace {

// Only TargetError is caught; any other exception escapes and fails the test. The text returned
// for a call that does not throw matches no expected message, so a missing error shows up as a
// mismatch.
std::string errorOf(auto call) {
  try {
    call();
  } catch (const TargetError& error) {
    return error.message();
  }
  return "(no error)";
}

TEST(Num, AcceptsNumbersNumericStringsAndBooleans) {
  Json args = {{"a", 120}, {"b", "120"}, {"c", "1.5e2"}, {"d", true}, {"e", "0x10"}, {"f", "-inf"}};
  EXPECT_EQ(num(args, "a"), 120);
  EXPECT_EQ(num(args, "b"), 120);
  EXPECT_EQ(num(args, "c"), 150);
  EXPECT_EQ(num(args, "d"), 1);
  // strtod reads hexadecimal too, so this is 16.
  EXPECT_EQ(num(args, "e"), 16);
  EXPECT_EQ(num(args, "f"), -std::numeric_limits<double>::infinity());
  // Not-a-number is unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(num(Json{{"x", "nan"}}, "x")));
}

TEST(Num, UnusableValuesFallBackOrAreMissing) {
  // Spaces on either side are refused by different checks in parseNumber. The last string needs
  // its explicit length of 3 to keep the NUL, after which strtod has read only one of three
  // characters.
  for (Json value : {Json(" 120"), Json("120 "), Json("abc"), Json(""), Json(nullptr), Json::array({1}),
                     Json::object(), Json(std::string("1\0x", 3))}) {
    Json args = {{"x", value}};
    EXPECT_EQ(num(args, "x", 7.0), 7.0) << value.dump();
    EXPECT_EQ(errorOf([&] { num(args, "x"); }), "Missing \"x\"") << value.dump();
  }
}

TEST(Str, TextFormsAndMissing) {
  EXPECT_EQ(str(Json{{"text", 42}}, "text"), "42");
  EXPECT_EQ(str(Json{{"text", 2.5}}, "text"), "2.5");
  // As text a boolean is "1", not "true".
  EXPECT_EQ(str(Json{{"text", true}}, "text"), "1");
  // An empty string is a value, so it neither throws nor falls back.
  EXPECT_EQ(str(Json{{"text", ""}}, "text"), "");
  EXPECT_EQ(str(Json{{"text", nullptr}}, "text", "d"), "d");
  EXPECT_EQ(errorOf([] { str(Json{{"text", nullptr}}, "text"); }), "Missing \"text\"");
}

TEST(Has, NullIsMissingButFalsyValuesArePresent) {
  Json args = {{"a", false}, {"b", 0}, {"c", ""}, {"d", nullptr}};
  EXPECT_TRUE(has(args, "a"));
  EXPECT_TRUE(has(args, "b"));
  EXPECT_TRUE(has(args, "c"));
  EXPECT_FALSE(has(args, "d"));
  EXPECT_FALSE(has(args, "e"));
}

TEST(Whole, RoundsHalfAwayThenChecksTheRange) {
  WholeRange clicks{0, 10};
  struct Case {
    Json value;
    int64_t expected;
  };
  // 10.4 lies above the limit of 10 but passes because it is rounded first; -0.4 rounds to
  // negative zero, which becomes plain 0.
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{10.4, 10}, Case{0.4, 0}, Case{-0.4, 0}, Case{"7", 7},
                        Case{true, 1}}) {
    // The range reaches down to -10 so that the negative halves can be seen rounding away from
    // zero.
    EXPECT_EQ(whole(Json{{"clicks", c.value}}, "clicks", 1, {-10, 10}), c.expected) << c.value.dump();
  }
  EXPECT_EQ(whole(Json::object(), "clicks", 1, clicks), 1);
  EXPECT_EQ(whole(Json::object(), "clicks", 99, clicks), 99);  // the default is not range-checked
}

TEST(Whole, RangeMessages) {
  WholeRange clicks{0, 10};
  struct Case {
    Json value;
    const char* message;
  };
  // Each message shows the number before rounding: 0.00001 - 1 is refused as -1 but reported as
  // -0.99999. Infinities and not-a-number come as strings because JSON numbers cannot express
  // them. The last case has a fallback of 1 and still throws, as the key is present.
  for (const Case& c : {
           Case{11, "\"clicks\" must be a number from 0 to 10 (got 11.0)"},
           Case{10.6, "\"clicks\" must be a number from 0 to 10 (got 10.6)"},
           Case{-1, "\"clicks\" must be a number from 0 to 10 (got -1.0)"},
           Case{1e20, "\"clicks\" must be a number from 0 to 10 (got 1e+20)"},
           Case{0.00001 - 1, "\"clicks\" must be a number from 0 to 10 (got -0.99999)"},
           Case{"inf", "\"clicks\" must be a number from 0 to 10 (got inf)"},
           Case{"-inf", "\"clicks\" must be a number from 0 to 10 (got -inf)"},
           Case{"nan", "\"clicks\" must be a number from 0 to 10 (got nan)"},
           Case{"two", "Missing \"clicks\""},
       }) {
    EXPECT_EQ(errorOf([&] { whole(Json{{"clicks", c.value}}, "clicks", 1, clicks); }), c.message) << c.value.dump();
  }
  // Without a range argument the limits are those of a default WholeRange.
  EXPECT_EQ(errorOf([] { whole(Json{{"n", 1000001}}, "n"); }),
            "\"n\" must be a number from -1000000 to 1000000 (got 1000001.0)");
  EXPECT_EQ(errorOf([] { whole(Json::object(), "n"); }), "Missing \"n\"");
  EXPECT_EQ(numberText(0.00001), "1e-05");
}

TEST(Whole, TheWidestRangeNeverOverflows) {
  WholeRange all{INT64_MIN, INT64_MAX};
  // This literal becomes 2^63 as a double, one more than an int64_t holds, yet it equals the upper
  // limit as a double. The range check therefore passes, and the upper end is returned without a
  // cast.
  EXPECT_EQ(whole(Json{{"n", 9223372036854775807.0}}, "n", std::nullopt, all), INT64_MAX);
  // -2^63 is exact as a double and fits, so it takes the ordinary cast.
  EXPECT_EQ(whole(Json{{"n", -9223372036854775808.0}}, "n", std::nullopt, all), INT64_MIN);
  EXPECT_EQ(errorOf([&] { whole(Json{{"n", 1e19}}, "n", std::nullopt, all); }),
            "\"n\" must be a number from -9223372036854775808 to 9223372036854775807 (got 1e+19)");
}

TEST(NumIn, FiniteAndInRangeOrTheRangeMessage) {
  EXPECT_EQ(numIn(Json{{"x", "12.5"}}, "x"), 12.5);
  // The upper end belongs to the range.
  EXPECT_EQ(numIn(Json{{"w", 1000000.0}}, "w"), 1000000.0);
  EXPECT_EQ(numIn(Json::object(), "w", 300.0), 300.0);
  // Unlike whole, numIn falls back for a value that is present but unusable.
  EXPECT_EQ(numIn(Json{{"w", "abc"}}, "w", 300.0), 300.0);
  struct Case {
    Json value;
    const char* message;
  };
  // Nothing is rounded here, so half a unit above the limit is refused. 2^63 is printed in full
  // because its 19 digits are shorter than the exponent form.
  for (const Case& c : {
           Case{"nan", "\"x\" must be a number from -1000000 to 1000000 (got nan)"},
           Case{"-inf", "\"x\" must be a number from -1000000 to 1000000 (got -inf)"},
           Case{9223372036854775808.0, "\"x\" must be a number from -1000000 to 1000000 (got 9223372036854775808.0)"},
           Case{1000000.5, "\"x\" must be a number from -1000000 to 1000000 (got 1000000.5)"},
           Case{"abc", "Missing \"x\""},
       }) {
    EXPECT_EQ(errorOf([&] { numIn(Json{{"x", c.value}}, "x"); }), c.message) << c.value.dump();
  }
}

TEST(Flag, StringsAreStrictNumbersAreNonZero) {
  Json args = {{"s1", "1"}, {"n1", 1}, {"T", "True"}, {"no", "no"}, {"empty", ""}, {"zero", 0}, {"arr", Json::array()}};
  // Down to "zero" each fallback is the opposite of the expected result, so the answer can only
  // come from the value itself. The array and the absent key then show the fallback coming
  // through.
  EXPECT_TRUE(flag(args, "s1", false));
  EXPECT_TRUE(flag(args, "n1", false));
  EXPECT_FALSE(flag(args, "T", true));
  EXPECT_FALSE(flag(args, "no", true));
  EXPECT_FALSE(flag(args, "empty", true));
  EXPECT_FALSE(flag(args, "zero", true));
  EXPECT_TRUE(flag(args, "arr", true));
  EXPECT_TRUE(flag(args, "absent", true));
  EXPECT_FALSE(flag(args, "absent", false));
}

TEST(KeysOf, SplitsStringsKeepsArrays) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(keysOf(Json{{"keys", "cmd+shift+4"}}), (Keys{"cmd", "shift", "4"}));
  EXPECT_EQ(keysOf(Json{{"keys", "cmd++c"}}), (Keys{"cmd", "c"}));
  // A lone plus sign separates two empty pieces, and both are dropped.
  EXPECT_EQ(keysOf(Json{{"keys", "+"}}), Keys{});
  EXPECT_EQ(keysOf(Json{{"keys", ""}}), Keys{});
  // Spaces around the plus sign are kept as part of the names.
  EXPECT_EQ(keysOf(Json{{"keys", "cmd + c"}}), (Keys{"cmd ", " c"}));
  EXPECT_EQ(keysOf(Json{{"keys", {"cmd", "c"}}}), (Keys{"cmd", "c"}));
  // Array elements are taken whole: "a+b" is not split, the empty string stays and the number
  // becomes text.
  EXPECT_EQ(keysOf(Json{{"keys", {"a+b", "", 4}}}), (Keys{"a+b", "", "4"}));
  EXPECT_EQ(errorOf([] { keysOf(Json{{"keys", 5}}); }), "Missing \"keys\"");
  EXPECT_EQ(errorOf([] { keysOf(Json::object()); }), "Missing \"keys\"");
}

TEST(Squash, KeepsLettersAndNumbersLowerCased) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"My Great App", "mygreatapp"}, Case{"Notes.app", "notesapp"},
                        Case{"Ünïcödé 3.0", "ünïcödé30"}, Case{"U\u0308ber", "u\u0308ber"}, Case{"--", ""},
                        Case{"Editor 17", "editor17"}, Case{"\u0130stanbul", "i\u0307stanbul"},
                        Case{"\u00BD \u2163", "\u00BD\u2173"}, Case{"\u0301", ""}, Case{"\xff\xfe", ""}}) {
    EXPECT_EQ(squash(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace zandrel
