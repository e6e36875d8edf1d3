#include "platform/linux/tesseract_bands.h"

#include <algorithm>

namespace zandrel::linux_x11 {

namespace {

// Below this height a picture is a few lines at most: the overlap would cost more than a second
// worker saves.
constexpr int kWorthSplitting = 400;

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

int bandCountFor(int height, int workers, int maxBand) {
  int forSize = (height + maxBand - 1) / std::max(maxBand, 1);
  int forWorkers = height >= kWorthSplitting ? std::max(workers, 1) : 1;
  return std::max({forSize, forWorkers, 1});
}

}  // namespace zandrel::linux_x11
