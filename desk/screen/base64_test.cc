/*
 * Compares the encoder with known results for each length remainder by three, then runs every byte
 * value through it.
 */
#include "desk/screen/base64.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zandrel {
namespace {

std::string encode(std::string_view text) {
  return base64({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(Base64, MatchesTheStandardVectors) {
  EXPECT_EQ(encode(""), "");
  EXPECT_EQ(encode("f"), "Zg==");
  EXPECT_EQ(encode("fo"), "Zm8=");
  EXPECT_EQ(encode("foo"), "Zm9v");
  EXPECT_EQ(encode("foob"), "Zm9vYg==");
  EXPECT_EQ(encode("fooba"), "Zm9vYmE=");
  EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
}

TEST(Base64, UsesTheWholeAlphabetWithoutLineBreaks) {
  std::string bytes;
  // Byte values repeat, XORed with 0x55 and then 0xAA on later rounds; 765 divides by three, so no
  // "=" appears.
  for (int i = 0; i < 255 * 3; ++i) bytes += static_cast<char>(i % 256 ^ (i / 256) * 0x55);
  std::string text = encode(bytes);
  EXPECT_EQ(text.size(), bytes.size() / 3 * 4);
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
            std::string::npos);
  // These 24 bits split into 62, 63, 62, 63, the last two alphabet places.
  EXPECT_EQ(encode("\xfb\xff\xbf"), "+/+/");
}

}  // namespace
}  // namespace zandrel
