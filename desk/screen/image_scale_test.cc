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

TEST(Scaling, SameSizeIsThePictureItselfAndAnEmptyOneGivesNothing) {
  PixelBuffer picture(5, 4);
  EXPECT_EQ(scaled(picture, {5, 4})->data(), picture.data());
  EXPECT_FALSE(scaled(PixelBuffer(), {5, 4}));
}

}  // namespace
}  // namespace zandrel
