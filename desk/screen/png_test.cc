#include "desk/screen/png.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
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

// Flat areas, a smooth gradient, a checkerboard and noise side by side, so that every band meets
// content of both kinds the filter choice tells apart; the unused byte is set and must not show.
PixelBuffer scene(int32_t width, int32_t height) {
  PixelBuffer picture(width, height);
  std::mt19937 random(7);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = picture.row(y) + 4 * x;
      int part = (x * 4 / std::max(width, 1) + y / 40) % 4;
      uint32_t noise = random();
      p[0] = part == 0 ? 0x20 : part == 1 ? static_cast<uint8_t>(x * 7 + y) : part == 2 ? ((x / 3 + y / 3) % 2 ? 255 : 0)
                                                                                        : static_cast<uint8_t>(noise);
      p[1] = part == 0 ? 0x30 : static_cast<uint8_t>(part == 3 ? noise >> 8 : y * 3);
      p[2] = part == 0 ? 0x40 : static_cast<uint8_t>(part == 3 ? noise >> 16 : x);
      p[3] = 0x5a;
    }
  }
  return picture;
}

// Every pixel as the picture has it.
void expectPixels(const Decoded& decoded, const PixelBuffer& picture) {
  ASSERT_EQ(std::pair(decoded.width, decoded.height), std::pair(picture.width(), picture.height()));
  int wrong = 0;
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      if (decoded.at(x, y) != picture.rgb(x, y) && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Png, EveryFilterLevelAndBandingDecodesToTheCapturedPixels) {
  PixelBuffer picture = scene(301, 517);
  using Filter = PngSettings::Filter;
  for (Filter filter : {Filter::none, Filter::sub, Filter::up, Filter::byContent}) {
    for (int level : {0, 1, 2, 3}) {
      // One band; bands ending on rows 64, 128, ... with a short one last; a band of every row.
      for (auto [bandRows, threads] : {std::pair(0, 1), std::pair(64, 3), std::pair(1, 2)}) {
        SCOPED_TRACE(testing::Message() << "filter " << static_cast<int>(filter) << " level " << level << " band rows "
                                        << bandRows << " threads " << threads);
        std::optional<std::vector<uint8_t>> file = png(picture, PngSettings{filter, level, bandRows, threads});
        ASSERT_TRUE(file);
        expectWellFormed(*file, (1 + 3 * 301) * 517);
        std::optional<Decoded> decoded = decodePng(*file);
        ASSERT_TRUE(decoded);
        expectPixels(*decoded, picture);
      }
    }
  }
}

// Sides of one pixel, odd sizes and heights just around a band's edge, in the default settings.
TEST(Png, OddSizesDecodeToTheCapturedPixels) {
  for (auto [width, height] : {std::pair(1, 1), std::pair(1, 300), std::pair(517, 1), std::pair(2, 2),
                               std::pair(33, 135), std::pair(33, 136), std::pair(33, 137), std::pair(1921, 273)}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    PixelBuffer picture = scene(width, height);
    std::optional<std::vector<uint8_t>> file = png(picture);
    ASSERT_TRUE(file);
    expectWellFormed(*file, (1 + 3 * static_cast<size_t>(width)) * height);
    std::optional<Decoded> decoded = decodePng(*file);
    ASSERT_TRUE(decoded);
    expectPixels(*decoded, picture);
  }
}

// A picture whose rows lie apart in memory, as a capture's rows inside a larger frame buffer do.
TEST(Png, RowsWithPaddingBetweenThem) {
  PixelBuffer wide = scene(40, 300);
  PixelBuffer inner(31, 300, wide.stride(), std::shared_ptr<uint8_t>(wide.data() + 4, [wide](uint8_t*) {}));
  std::optional<std::vector<uint8_t>> file = png(inner, PngSettings{PngSettings::Filter::up, 1, 64, 2});
  ASSERT_TRUE(file);
  std::optional<Decoded> decoded = decodePng(*file);
  ASSERT_TRUE(decoded);
  expectPixels(*decoded, inner);
}

// Another decoder than libpng: Python's PIL reads the files back and compares them with the raw
// pixels written beside them.
TEST(Png, PilReadsTheCapturedPixels) {
  char directory[] = "/tmp/zandrel-png-test-XXXXXX";
  ASSERT_TRUE(mkdtemp(directory));
  std::string base = directory;
  std::string script = base + "/check.py";
  {
    FILE* out = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(out);
    std::fputs(
        "import sys\n"
        "from PIL import Image\n"
        "for name in sys.argv[1:]:\n"
        "    image = Image.open(name + '.png')\n"
        "    image.load()\n"
        "    expected = open(name + '.rgb', 'rb').read()\n"
        "    if image.mode != 'RGB' or image.tobytes() != expected:\n"
        "        sys.exit(name + ': pixels differ')\n",
        out);
    std::fclose(out);
  }
  std::string command = std::string(ZANDREL_PYTHON) + " " + script;
  std::vector<std::string> written{script};
  for (auto [width, height] : {std::pair(1, 1), std::pair(1, 137), std::pair(300, 1), std::pair(301, 517)}) {
    PixelBuffer picture = scene(width, height);
    std::optional<std::vector<uint8_t>> file = png(picture, PngSettings{PngSettings::Filter::byContent, 1, 64, 2});
    ASSERT_TRUE(file);
    std::string name = base + "/" + std::to_string(width) + "x" + std::to_string(height);
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        uint32_t colour = picture.rgb(x, y);
        rgb.insert(rgb.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour)});
      }
    }
    for (auto [suffix, bytes] : {std::pair(".png", &*file), std::pair(".rgb", &rgb)}) {
      FILE* out = std::fopen((name + suffix).c_str(), "wb");
      ASSERT_TRUE(out);
      ASSERT_EQ(std::fwrite(bytes->data(), 1, bytes->size(), out), bytes->size());
      std::fclose(out);
      written.push_back(name + suffix);
    }
    command += " " + name;
  }
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  for (const std::string& path : written) std::remove(path.c_str());
  rmdir(directory);
}

TEST(Png, EmptyPictureAndUnknownLevelGiveNothing) {
  EXPECT_FALSE(png(PixelBuffer()));
  EXPECT_FALSE(png(scene(4, 4), PngSettings{PngSettings::Filter::none, 4, 0, 1}));
}

}  // namespace
}  // namespace zandrel
