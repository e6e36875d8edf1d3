#include "platform/linux/ocr/tesseract_bands.h"

#include <algorithm>
#include <cstdlib>

namespace zandrel::linux::ocr {

namespace {

// Below this height a picture is a few lines at most: the overlap would cost more than a second
// worker saves.
constexpr int kWorthSplitting = 400;

// The middle rows of the gaps: runs of at least gapRows rows that are alike, away from the edges.
std::vector<int> gapMiddles(const std::vector<RowInk>& rows, int gapRows) {
  int height = static_cast<int>(rows.size());
  std::vector<int> middles;
  for (int row = 0; row < height;) {
    int end = row;
    while (end < height && rows[static_cast<size_t>(end)].changesBelow == 0) ++end;
    // Rows row..end are alike; a cut at their middle leaves half of them on each side.
    if (end - row >= gapRows && row > 0 && end < height) middles.push_back(row + (end - row + 1) / 2);
    row = end + 1;
  }
  return middles;
}

}  // namespace

std::vector<Band> bandsFor(int height, int count, int overlap) {
  count = std::clamp(count, 1, std::max(height, 1));
  std::vector<Band> bands;
  for (int i = 0; i < count; ++i) {
    int keepTop = static_cast<int>(static_cast<long long>(height) * i / count);
    int keepBottom = static_cast<int>(static_cast<long long>(height) * (i + 1) / count);
    bands.push_back({std::max(0, keepTop - overlap), std::min(height, keepBottom + overlap), keepTop, keepBottom});
  }
  return bands;
}

std::vector<Band> bandsFor(const std::vector<RowInk>& rows, int count, int overlap, int gapRows) {
  int height = static_cast<int>(rows.size());
  std::vector<Band> bands = bandsFor(height, count, overlap);
  std::vector<int> middles = gapMiddles(rows, gapRows);
  std::vector<long long> above(rows.size() + 1, 0);  // ink in the rows above each row
  for (size_t row = 0; row < rows.size(); ++row) above[row + 1] = above[row] + rows[row].count;
  auto ink = [&](int top, int bottom) { return above[static_cast<size_t>(bottom)] - above[static_cast<size_t>(top)]; };
  for (size_t i = 0; i + 1 < bands.size(); ++i) {
    Band &upper = bands[i], &lower = bands[i + 1];
    // The larger of the two bands' work, as ink read: first for the even cut with its overlap.
    long long best = std::max(ink(upper.top, upper.bottom), ink(lower.top, lower.bottom));
    int cut = -1;
    for (int middle : middles) {
      if (std::abs(middle - upper.keepBottom) > (lower.keepBottom - lower.keepTop) / 2) continue;
      if (middle <= upper.keepTop || middle >= lower.keepBottom) continue;
      long long work = std::max(ink(upper.top, std::min(middle + overlap, height)),
                                ink(std::max(middle - overlap, 0), lower.bottom));
      if (work < best) best = work, cut = middle;
    }
    if (cut < 0) continue;
    // Even at a gap the bands overlap: a gap may be only a few rows tall, and text that starts at
    // a band's very edge is lost to the engine (a dialog's sentence right under its title bar).
    upper.keepBottom = lower.keepTop = cut;
    upper.bottom = std::min(cut + overlap, height);
    lower.top = std::max(cut - overlap, 0);
  }
  return bands;
}

int bandCountFor(int height, int workers, int maxBand) {
  int forSize = (height + maxBand - 1) / std::max(maxBand, 1);
  int forWorkers = height >= kWorthSplitting ? std::max(workers, 1) : 1;
  return std::max({forSize, forWorkers, 1});
}

}  // namespace zandrel::linux::ocr
