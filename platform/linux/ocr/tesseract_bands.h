#pragma once

#include <vector>

#include "platform/linux/ocr/tesseract_pixels.h"

namespace zandrel::linux::ocr {

// A horizontal strip of a picture that one engine reads on its own. The strip [top, bottom) reaches
// past its share [keepTop, keepBottom) by an overlap on each inner side, so that a line of text lying
// across a boundary is whole in the strip that keeps it: the one whose share holds the line's centre.
struct Band {
  int top = 0;
  int bottom = 0;
  int keepTop = 0;
  int keepBottom = 0;
  bool operator==(const Band&) const = default;
};

// Splits height rows into count shares of (nearly) equal height, each widened by overlap rows into
// its neighbours. Every row belongs to exactly one share; a count below 1 is taken as 1.
std::vector<Band> bandsFor(int height, int count, int overlap);

// Bands for a picture whose rows hold this ink. A cut may move into a gap of at least gapRows rows in
// which nothing begins or ends, within half a share of where bandsFor puts it: a line of text rarely
// crosses such a gap, so the shares meet there. The bands still overlap by overlap rows, so that
// text just beside the cut has ground around it and a large line whose stems run unchanged for
// gapRows rows is whole in one band. Of the gaps and the even cut, the one whose busier band has the
// least ink to read wins, so that the workers finish together.
std::vector<Band> bandsFor(const std::vector<RowInk>& rows, int count, int overlap, int gapRows);

// How many bands to cut a picture of this height into for this many workers: one per worker once the
// picture is tall enough to be worth splitting, and more when a band would otherwise pass maxBand rows.
int bandCountFor(int height, int workers, int maxBand);

}  // namespace zandrel::linux::ocr
