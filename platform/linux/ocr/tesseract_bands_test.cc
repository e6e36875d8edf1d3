#include "platform/linux/ocr/tesseract_bands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zandrel::linux::ocr {
namespace {

TEST(TesseractBands, SharesCoverEveryRowOnceAndStripsReachIntoTheirNeighbours) {
  EXPECT_EQ(bandsFor(1080, 2, 64), (std::vector<Band>{{0, 604, 0, 540}, {476, 1080, 540, 1080}}));
  EXPECT_EQ(bandsFor(1001, 3, 50),
            (std::vector<Band>{{0, 383, 0, 333}, {283, 717, 333, 667}, {617, 1001, 667, 1001}}));
  EXPECT_EQ(bandsFor(100, 1, 64), (std::vector<Band>{{0, 100, 0, 100}}));
  // More bands than rows, or none asked for: never an empty share.
  EXPECT_EQ(bandsFor(2, 5, 1), (std::vector<Band>{{0, 2, 0, 1}, {0, 2, 1, 2}}));
  EXPECT_EQ(bandsFor(10, 0, 4), (std::vector<Band>{{0, 10, 0, 10}}));
}

TEST(TesseractBands, TallPicturesAreCutSoThatNoBandPassesTheLimit) {
  struct Case {
    int height, workers, count;
  };
  for (Case c : std::vector<Case>{{1080, 2, 2}, {300, 2, 1}, {1080, 1, 1}, {40000, 2, 20}, {4097, 1, 3}}) {
    EXPECT_EQ(bandCountFor(c.height, c.workers, 2048), c.count) << c.height << " rows, " << c.workers << " workers";
  }
}

// Rows of a picture: text lines (ink that changes from row to row) from first to last, each
// lineRows tall with spacing rows between them; the rest flat.
std::vector<RowInk> lines(int height, int first, int last, int lineRows, int spacing) {
  std::vector<RowInk> rows(static_cast<size_t>(height));
  for (int top = first; top + lineRows <= last; top += lineRows + spacing) {
    for (int y = top; y < top + lineRows; ++y) rows[static_cast<size_t>(y)] = {100, 10, 500, 50};
    rows[static_cast<size_t>(top - 1)].changesBelow = 50;
  }
  return rows;
}

TEST(TesseractBands, CutsMoveIntoTheGapThatSharesTheTextEvenlyAndBandsStillOverlapThere) {
  // Text in rows 100-599: twenty lines 15 rows tall, 10 apart. The even cut (540) would put 18 of
  // them in the upper band; the gap nearest the middle of the text takes its place. The bands reach
  // across it: text right beside a short gap needs ground above and below it to be read.
  std::vector<Band> bands = bandsFor(lines(1080, 100, 600, 15, 10), 2, 80, 8);
  EXPECT_EQ(bands, (std::vector<Band>{{0, 425, 0, 345}, {265, 1080, 345, 1080}}));
  // A gap that would leave nearly all the text to one band loses to the even cut with its overlap.
  std::vector<RowInk> dense = lines(1080, 100, 600, 15, 5), below = lines(1080, 750, 800, 15, 5);
  std::copy(below.begin() + 740, below.begin() + 800, dense.begin() + 740);
  EXPECT_EQ(bandsFor(dense, 2, 80, 8), bandsFor(1080, 2, 80));
  // Gaps shorter than asked for are no place to cut: the even bands, overlapping.
  EXPECT_EQ(bandsFor(lines(1080, 100, 600, 15, 10), 2, 80, 11), bandsFor(1080, 2, 80));
  // Nor are gaps more than half a share away from the even cut, nor a blank picture's rows.
  EXPECT_EQ(bandsFor(lines(1080, 700, 1000, 15, 10), 4, 80, 8)[0], (Band{0, 350, 0, 270}));
  EXPECT_EQ(bandsFor(std::vector<RowInk>(1080), 2, 80, 8), bandsFor(1080, 2, 80));
}

}  // namespace
}  // namespace zandrel::linux::ocr
