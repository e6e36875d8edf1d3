/*
 * Pins down how text is counted, cut, trimmed and lower-cased, with inputs that separate grapheme
 * clusters from code points and bytes. Ill-formed UTF-8 is covered too: splitting and non-ASCII
 * lower-casing replace it with U+FFFD, while trimming stops at it and leaves the bytes unchanged.
 */
#include "desk/base/text.h"

#include <gtest/gtest.h>

namespace zandrel {
namespace {

TEST(Text, CountsUserPerceivedCharacters) {
  EXPECT_EQ(characterCount(""), 0u);
  EXPECT_EQ(characterCount("abc"), 3u);
  EXPECT_EQ(characterCount("e\u0301"), 1u);                          // combining accent
  EXPECT_EQ(characterCount("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1u);  // family emoji
  // Two regional indicators pair into one flag, so three code points count as two characters.
  EXPECT_EQ(characterCount("\U0001F1EB\U0001F1F7!"), 2u);             // flag + "!"
  EXPECT_EQ(characterCount("\r\n"), 1u);
  EXPECT_EQ(characters("ae\u0301"), (std::vector<std::string>{"a", "e\u0301"}));
  EXPECT_EQ(firstCharacters("e\u0301xyz", 2), "e\u0301x");
  EXPECT_EQ(firstCharacters("ab", 5), "ab");
}

TEST(Text, TrimsSpacesAndOptionallyLineBreaks) {
  EXPECT_EQ(trimHorizontal(" \t\u00A0\u3000 tab \t"), "tab");
  EXPECT_EQ(trimHorizontal("\nx\n"), "\nx\n");
  EXPECT_EQ(trimWhitespace(" \r\n x y \u2028\t"), "x y");
  EXPECT_EQ(trimWhitespace("   "), "");
  // The non-ASCII letters send the whole string through ICU, where U+0130 becomes two code points.
  EXPECT_EQ(lowercased("ÀB\u0130"), "àbi\u0307");
}

TEST(Text, ClustersEmojiSequencesAndReplacesIllFormedBytes) {
  EXPECT_EQ(characters("\U0001F44D\U0001F3FD\U0001F469\U0001F3FD\u200D\U0001F4BBe"),
            (std::vector<std::string>{"\U0001F44D\U0001F3FD", "\U0001F469\U0001F3FD\u200D\U0001F4BB", "e"}));
  // CR LF is a single cluster, but the line feed after it starts another.
  EXPECT_EQ(characters("a\r\n\n"), (std::vector<std::string>{"a", "\r\n", "\n"}));
  // Each ill-formed sequence is one U+FFFD character of its own.
  EXPECT_EQ(characters("a\xff\xe2\x82"), (std::vector<std::string>{"a", "\uFFFD", "\uFFFD"}));
}

TEST(Text, LowerCasesFullyWithoutLocaleRules) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The ten U+0130 grow from 10 to 20 UTF-16 units, past the 18 first allotted in lowercased16, so
  // they exercise its second attempt.
  for (const Case& c : {Case{"ABC xyz-09", "abc xyz-09"}, Case{"\u1E9E", "\u00DF"}, Case{"I\u0130", "ii\u0307"},
                        Case{"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
                        Case{"\u0130\u0130\u0130\u0130\u0130\u0130\u0130\u0130\u0130\u0130",
                             "i\u0307i\u0307i\u0307i\u0307i\u0307i\u0307i\u0307i\u0307i\u0307i\u0307"},
                        Case{"A\xff", "a\uFFFD"}}) {
    EXPECT_EQ(lowercased(c.in), c.out) << c.in;
  }
}

TEST(Text, TrimsOnlyWellFormedSpacesAtTheEnd) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A bare A0 byte or a cut-off E3 80 is not a space, so it also shields the space before it.
  // U+200B stays because it is a format character, not a space separator.
  for (const Case& c : {Case{"x\u00A0\u2003", "x"}, Case{"\u3000", ""}, Case{"x \xA0", "x \xA0"},
                        Case{"x \xE3\x80", "x \xE3\x80"}, Case{"x\x80\x80\x80\x80 ", "x\x80\x80\x80\x80"},
                        Case{"\u00E9 ", "\u00E9"}, Case{"\u200B x", "\u200B x"}}) {
    EXPECT_EQ(trimHorizontal(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace zandrel
