#include "desk/screen/image_scale.h"

#include <gtest/gtest.h>
#include <libyuv/scale_argb.h>

#include <cstring>
#include <random>
#include <thread>

namespace zandrel {
namespace {

// The strips made by two threads join into exactly the picture one pass over the whole makes.
TEST(Scaling, StripsOnTwoThreadsEqualTheWholeScaledAtOnce) {
  std::mt19937 random(3);
  for (auto [from, to] : {std::pair(Size{301, 517}, Size{100, 171}), std::pair(Size{1920, 1080}, Size{1365, 768}),
                          std::pair(Size{200, 100}, Size{150, 50}), std::pair(Size{7, 9}, Size{3, 1}),
                          std::pair(Size{640, 3}, Size{639, 2})}) {
    SCOPED_TRACE(testing::Message() << from.width << " x " << from.height << " to " << to.width << " x " << to.height);
    PixelBuffer picture(static_cast<int32_t>(from.width), static_cast<int32_t>(from.height));
    for (int32_t y = 0; y < picture.height(); ++y) {
      for (size_t i = 0; i < picture.stride(); ++i) picture.row(y)[i] = static_cast<uint8_t>(random());
    }
    PixelBuffer whole(static_cast<int32_t>(to.width), static_cast<int32_t>(to.height));
    ASSERT_EQ(libyuv::ARGBScale(picture.data(), static_cast<int>(picture.stride()), picture.width(), picture.height(),
                                whole.data(), static_cast<int>(whole.stride()), whole.width(), whole.height(),
                                libyuv::kFilterBox),
              0);

    Scaling scaling(picture, to);
    std::thread helper([&scaling] { scaling.work(); });
    std::optional<PixelBuffer> strips = scaling.finish();
    helper.join();
    ASSERT_TRUE(strips);
    ASSERT_EQ(std::pair(strips->width(), strips->height()), std::pair(whole.width(), whole.height()));
    for (int32_t y = 0; y < whole.height(); ++y) {
      ASSERT_EQ(std::memcmp(strips->row(y), whole.row(y), whole.stride()), 0) << "row " << y;
    }
  }
}

// The scaler cannot step through a source side of 32768 or more; such pictures (a zoom of a long,
// thin strip) are reduced by whole blocks first and come out averaged all the same.
TEST(Scaling, PicturesLongerThanTheScalerTakesAreReducedFirst) {
  for (auto [from, to] : {std::pair(Size{9, 257813}, Size{1, 1200}), std::pair(Size{70001, 3}, Size{700, 2})}) {
    SCOPED_TRACE(testing::Message() << from.width << " x " << from.height << " to " << to.width << " x " << to.height);
    // The first half along the long side red, the rest blue.
    PixelBuffer picture(static_cast<int32_t>(from.width), static_cast<int32_t>(from.height));
    bool tall = from.height >= from.width;
    for (int32_t y = 0; y < picture.height(); ++y) {
      for (int32_t x = 0; x < picture.width(); ++x) {
        bool first = tall ? y < picture.height() / 2 : x < picture.width() / 2;
        uint8_t* p = picture.row(y) + static_cast<size_t>(x) * PixelBuffer::kBytesPerPixel;
        p[first ? 2 : 0] = 255;
      }
    }
    std::optional<PixelBuffer> out = scaled(picture, to);
    ASSERT_TRUE(out);
    ASSERT_EQ(std::pair(out->width(), out->height()),
              std::pair(static_cast<int32_t>(to.width), static_cast<int32_t>(to.height)));
    // The box filter's arithmetic may lose a step or two of 255.
    EXPECT_GE(out->rgb(0, 0), 0xF00000u);
    EXPECT_EQ(out->rgb(0, 0) & 0xFFFFu, 0u);
    uint32_t last = out->rgb(out->width() - 1, out->height() - 1);
    EXPECT_TRUE(last >= 0xF0u && last <= 0xFFu) << std::hex << last;
  }
}

TEST(Scaling, SameSizeIsThePictureItselfAndAnEmptyOneGivesNothing) {
  PixelBuffer picture(5, 4);
  EXPECT_EQ(scaled(picture, {5, 4})->data(), picture.data());
  EXPECT_FALSE(scaled(PixelBuffer(), {5, 4}));
}

}  // namespace
}  // namespace zandrel
