#include "desk/screen/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "desk/screen/test_images.h"

namespace zandrel {
namespace {

using namespace testing_images;

uint32_t big32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Walks the chunks the way a strict reader does: every checksum must hold, the image data must
// inflate completely with its Adler-32, and the file must end with IEND.
void expectWellFormed(const std::vector<uint8_t>& file, size_t rawBytes) {
  ASSERT_GE(file.size(), 8u);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 4), "PNG");
  std::vector<std::string> types;
  std::vector<uint8_t> idat;
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t length = big32(file, at);
    ASSERT_LE(at + 12 + length, file.size());
    types.emplace_back(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
    uLong crc = crc32_z(0, file.data() + at + 4, 4 + length);
    EXPECT_EQ(crc, big32(file, at + 8 + length)) << types.back();
    if (types.back() == "IDAT") idat.insert(idat.end(), file.begin() + static_cast<long>(at) + 8, file.begin() + static_cast<long>(at + 8 + length));
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  std::vector<uint8_t> raw(rawBytes + 1);
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &size, idat.data(), idat.size()), Z_OK);  // checks the Adler-32 too
  EXPECT_EQ(size, rawBytes);
}

PixelBuffer gradient(int32_t width, int32_t height) {
  PixelBuffer picture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = picture.row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(y * 3);
      p[2] = static_cast<uint8_t>((x / 16 + y / 16) % 2 ? 255 : x);
      p[3] = 0x5a;  // the unused byte never reaches the file
    }
  }
  return picture;
}

TEST(Png, EveryFilterStrategyAndBandingDecodesToTheSamePixels) {
  PixelBuffer picture = gradient(301, 517);
  using Filter = PngSettings::Filter;
  for (Filter filter : {Filter::none, Filter::sub, Filter::up, Filter::byContent}) {
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_RLE}) {
      for (int bands : {1, 3, 8}) {
        PngSettings settings{filter, strategy, 1, bands};
        std::optional<std::vector<uint8_t>> file = png(picture, settings);
        ASSERT_TRUE(file);
        SCOPED_TRACE(testing::Message() << "filter " << static_cast<int>(filter) << " strategy " << strategy
                                        << " bands " << bands);
        expectWellFormed(*file, (1 + 3 * 301) * 517);
        std::optional<Decoded> decoded = decodePng(*file);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(std::pair(decoded->width, decoded->height), std::pair(301, 517));
        for (auto [x, y] : {std::pair(0, 0), std::pair(300, 0), std::pair(17, 200), std::pair(300, 516)}) {
          EXPECT_EQ(decoded->at(x, y), picture.rgb(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(Png, TinyAndEmptyPictures) {
  std::optional<std::vector<uint8_t>> one = png(gradient(1, 1));
  ASSERT_TRUE(one);
  expectWellFormed(*one, 4);
  EXPECT_FALSE(png(PixelBuffer()));
}

}  // namespace
}  // namespace zandrel
