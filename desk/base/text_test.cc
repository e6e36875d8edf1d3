#include "desk/base/text.h"

#include <gtest/gtest.h>

namespace zandrel {
namespace {

TEST(Text, CountsUserPerceivedCharacters) {
  EXPECT_EQ(characterCount(""), 0u);
  EXPECT_EQ(characterCount("abc"), 3u);
  EXPECT_EQ(characterCount("e\u0301"), 1u);                          // combining accent
  EXPECT_EQ(characterCount("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1u);  // family emoji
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
  EXPECT_EQ(lowercased("ÀB\u0130"), "àbi\u0307");
}

}  // namespace
}  // namespace zandrel
