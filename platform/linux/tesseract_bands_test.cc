#include "platform/linux/tesseract_bands.h"

#include <gtest/gtest.h>

namespace zandrel::linux_x11 {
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

}  // namespace
}  // namespace zandrel::linux_x11
