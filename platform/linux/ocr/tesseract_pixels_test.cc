#include "platform/linux/ocr/tesseract_pixels.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <memory>

namespace zandrel::linux::ocr {
namespace {

using PixPtr = std::unique_ptr<Pix, void (*)(Pix*)>;

// A grey picture of one shade with rectangles of others painted on it, each {left, top, right, bottom, grey}.
PixPtr picture(int width, int height, int ground, std::initializer_list<std::array<int, 5>> patches) {
  PixPtr pix(pixCreate(width, height, 8), [](Pix* p) { pixDestroy(&p); });
  pixSetAllArbitrary(pix.get(), static_cast<l_uint32>(ground));
  for (const auto& [left, top, right, bottom, grey] : patches) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) pixSetPixel(pix.get(), x, y, static_cast<l_uint32>(grey));
    }
  }
  return pix;
}

int grey(const PixPtr& pix, int x, int y) {
  l_uint32 value = 0;
  pixGetPixel(pix.get(), x, y, &value);
  return static_cast<int>(value);
}

TEST(TesseractPixels, InkIsWhereNeighboursDifferAndChangesWhereSomethingBeginsOrEnds) {
  // A dark block on rows 3-5, columns 4-9; a faint step (below the ink step) on row 8.
  PixPtr pix = picture(16, 10, 240, {{4, 3, 10, 6, 20}, {0, 8, 16, 9, 232}});
  std::vector<RowInk> rows = inkPerRow(pix.get());
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], RowInk{});
  EXPECT_EQ(rows[8], RowInk{});
  // The row above the block changes below; inside, only the block's two sides are ink.
  EXPECT_EQ(rows[2], (RowInk{6, 4, 10, 6}));
  EXPECT_EQ(rows[3], (RowInk{2, 3, 10, 0}));
  EXPECT_EQ(rows[5], (RowInk{7, 3, 10, 6}));
  EXPECT_EQ(rows[6], RowInk{});
}

TEST(TesseractPixels, TheInkedAreaIsWidenedByTheMarginWithinTheRowsAndThePicture) {
  PixPtr pix = picture(40, 30, 255, {{10, 10, 20, 14, 0}});
  std::vector<RowInk> rows = inkPerRow(pix.get());
  EXPECT_EQ(inkedArea(rows, 0, 30, 40, 3), (PixelArea{6, 6, 23, 17}));
  EXPECT_EQ(inkedArea(rows, 11, 30, 40, 3), (PixelArea{6, 11, 23, 17})) << "not above the rows asked for";
  EXPECT_EQ(inkedArea(rows, 0, 30, 40, 50), (PixelArea{0, 0, 40, 30})) << "not past the picture";
  EXPECT_EQ(inkedArea(rows, 20, 30, 40, 3), std::nullopt) << "blank rows";
  EXPECT_EQ(inkedArea(rows, -5, 100, 40, 0), (PixelArea{9, 9, 20, 14})) << "rows outside the picture are ignored";
}

TEST(TesseractPixels, LightTextOnDarkGroundIsTurnedDarkOnLightAndDarkOnLightIsLeftAlone) {
  // Left half a dark panel with a light stroke, right half light with a dark stroke.
  PixPtr pix = picture(80, 40, 240, {{0, 0, 40, 40, 30}, {10, 18, 30, 21, 220}, {50, 18, 70, 21, 20}});
  darkTextOnLight(pix.get(), 8);
  EXPECT_EQ(grey(pix, 5, 5), 225) << "dark ground";
  EXPECT_EQ(grey(pix, 20, 19), 35) << "light stroke";
  EXPECT_EQ(grey(pix, 75, 5), 240) << "light ground";
  EXPECT_EQ(grey(pix, 60, 19), 20) << "dark stroke";
  // A picture smaller than the neighbourhood is still judged by its average.
  PixPtr tiny = picture(3, 2, 10, {});
  darkTextOnLight(tiny.get(), 8);
  EXPECT_EQ(grey(tiny, 1, 1), 245);
}

}  // namespace
}  // namespace zandrel::linux::ocr
