#include "platform/linux/pipewire/frame_copy.h"

#include <gtest/gtest.h>
#include <spa/param/video/raw.h>

#include <vector>

namespace zandrel::linux::pipewire {
namespace {

TEST(FrameCopy, OrderOfEveryOfferedFormatAndNoOther) {
  struct Case {
    uint32_t format;
    PixelOrder order;
  };
  for (const Case& c : std::vector<Case>{{SPA_VIDEO_FORMAT_BGRx, PixelOrder::kBGRx},
                                         {SPA_VIDEO_FORMAT_BGRA, PixelOrder::kBGRx},
                                         {SPA_VIDEO_FORMAT_RGBx, PixelOrder::kRGBx},
                                         {SPA_VIDEO_FORMAT_RGBA, PixelOrder::kRGBx},
                                         {SPA_VIDEO_FORMAT_xRGB, PixelOrder::kxRGB},
                                         {SPA_VIDEO_FORMAT_ARGB, PixelOrder::kxRGB},
                                         {SPA_VIDEO_FORMAT_xBGR, PixelOrder::kxBGR},
                                         {SPA_VIDEO_FORMAT_ABGR, PixelOrder::kxBGR},
                                         {SPA_VIDEO_FORMAT_RGB, PixelOrder::kRGB},
                                         {SPA_VIDEO_FORMAT_BGR, PixelOrder::kBGR},
                                         {SPA_VIDEO_FORMAT_I420, PixelOrder::kUnsupported},
                                         {SPA_VIDEO_FORMAT_xRGB_210LE, PixelOrder::kUnsupported},
                                         {SPA_VIDEO_FORMAT_UNKNOWN, PixelOrder::kUnsupported}}) {
    EXPECT_EQ(orderOf(c.format), c.order) << c.format;
  }
  EXPECT_EQ(bytesPerPixel(PixelOrder::kRGB), 3u);
  EXPECT_EQ(bytesPerPixel(PixelOrder::kxBGR), 4u);
  EXPECT_EQ(bytesPerPixel(PixelOrder::kUnsupported), 0u);
}

TEST(FrameCopy, CropIsClippedToThePictureAndIgnoredWhenEmptyOrOutside) {
  struct Case {
    const char* name;
    std::optional<Region> crop;
    Region kept;
  };
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  for (const Case& c : std::vector<Case>{
           {"none", std::nullopt, {0, 0, 100, 50}},
           {"inside", Region{10, 5, 20, 10}, {10, 5, 20, 10}},
           {"the whole picture", Region{0, 0, 100, 50}, {0, 0, 100, 50}},
           {"past the right and bottom", Region{90, 40, 30, 30}, {90, 40, 10, 10}},
           {"before the left and top", Region{-5, -5, 10, 10}, {0, 0, 5, 5}},
           {"empty", Region{10, 10, 0, 10}, {0, 0, 100, 50}},
           {"negative size", Region{10, 10, -4, 10}, {0, 0, 100, 50}},
           {"wholly outside", Region{200, 0, 10, 10}, {0, 0, 100, 50}},
           {"at the end of the number range", Region{kMax, kMax, kMax, kMax}, {0, 0, 100, 50}},
           {"larger than the number range reaches", Region{1, 1, kMax, kMax}, {1, 1, 99, 49}},
       }) {
    EXPECT_EQ(cropWithin(c.crop, 100, 50), c.kept) << c.name;
  }
}

TEST(FrameCopy, StrideIsCheckedAgainstWhatTheBufferHolds) {
  std::vector<uint8_t> memory(1000);
  struct Case {
    const char* name;
    size_t size;
    uint32_t offset;
    int32_t stride;
    uint32_t chunkSize;
    PixelOrder order;
    size_t usable;
  };
  // A 10 × 4 picture: rows of 40 bytes at four bytes a pixel, 30 at three.
  for (const Case& c : std::vector<Case>{
           {"packed", 160, 0, 40, 160, PixelOrder::kBGRx, 40},
           {"padded rows", 256, 0, 64, 256, PixelOrder::kBGRx, 64},
           {"the last row without its padding", 64 * 3 + 40, 0, 64, 0, PixelOrder::kBGRx, 64},
           {"one byte short", 64 * 3 + 39, 0, 64, 0, PixelOrder::kBGRx, 0},
           {"stride left to the format", 160, 0, 0, 160, PixelOrder::kBGRx, 40},
           {"three bytes a pixel", 120, 0, 0, 120, PixelOrder::kRGB, 30},
           {"rows shorter than the pixels", 1000, 0, 36, 0, PixelOrder::kBGRx, 0},
           {"negative stride", 1000, 0, -40, 0, PixelOrder::kBGRx, 0},
           {"offset within", 1000, 840, 40, 0, PixelOrder::kBGRx, 40},
           {"offset pushes it past the end", 1000, 841, 40, 0, PixelOrder::kBGRx, 0},
           {"offset past the end", 100, 200, 40, 0, PixelOrder::kBGRx, 0},
           {"chunk says fewer bytes are valid", 1000, 0, 40, 100, PixelOrder::kBGRx, 0},
           {"unsupported format", 1000, 0, 40, 0, PixelOrder::kUnsupported, 0},
       }) {
    Plane plane{memory.data(), c.size, c.offset, c.stride, c.chunkSize};
    EXPECT_EQ(usableStride(plane, c.order, 10, 4), c.usable) << c.name;
  }
  EXPECT_EQ(usableStride(Plane{nullptr, 1000, 0, 40, 0}, PixelOrder::kBGRx, 10, 4), 0u);
  EXPECT_EQ(usableStride(Plane{memory.data(), 1000, 0, 40, 0}, PixelOrder::kBGRx, 0, 4), 0u);
}

// A 3 × 2 picture in each order, rows padded to 16 bytes with a filler the copy must not pick up:
//   red   green blue
//   white black grey
TEST(FrameCopy, EveryOrderBecomesBlueGreenRedAndCropsAreCut) {
  const uint32_t colours[2][3] = {{0xff0000, 0x00ff00, 0x0000ff}, {0xffffff, 0x000000, 0x808080}};
  struct Case {
    PixelOrder order;
    int red, green, blue;  // their places in a pixel; -1 for none
  };
  for (const Case& c : std::vector<Case>{{PixelOrder::kBGRx, 2, 1, 0},
                                         {PixelOrder::kRGBx, 0, 1, 2},
                                         {PixelOrder::kxRGB, 1, 2, 3},
                                         {PixelOrder::kxBGR, 3, 2, 1},
                                         {PixelOrder::kRGB, 0, 1, 2},
                                         {PixelOrder::kBGR, 2, 1, 0}}) {
    const size_t pixel = bytesPerPixel(c.order);
    const int32_t stride = 16;
    std::vector<uint8_t> memory(8 + stride * 2, 0x5a);  // eight bytes before the picture (the chunk's offset)
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        uint8_t* p = memory.data() + 8 + y * stride + x * static_cast<int>(pixel);
        p[c.red] = static_cast<uint8_t>(colours[y][x] >> 16);
        p[c.green] = static_cast<uint8_t>(colours[y][x] >> 8);
        p[c.blue] = static_cast<uint8_t>(colours[y][x]);
      }
    }
    Plane plane{memory.data(), memory.size(), 8, stride, static_cast<uint32_t>(memory.size() - 8)};
    ASSERT_EQ(usableStride(plane, c.order, 3, 2), 16u);
    PixelBuffer whole = copyRegion(plane, c.order, 3, 2, Region{0, 0, 3, 2});
    ASSERT_EQ(whole.width(), 3);
    ASSERT_EQ(whole.height(), 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(whole.rgb(x, y), colours[y][x]) << int(c.order) << " at " << x << "," << y;
    }
    PixelBuffer cut = copyRegion(plane, c.order, 3, 2, Region{1, 1, 2, 1});
    ASSERT_EQ(cut.width(), 2);
    ASSERT_EQ(cut.height(), 1);
    EXPECT_EQ(cut.rgb(0, 0), 0x000000u) << int(c.order);
    EXPECT_EQ(cut.rgb(1, 0), 0x808080u) << int(c.order);
  }
}

}  // namespace
}  // namespace zandrel::linux::pipewire
