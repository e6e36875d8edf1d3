#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/capture.h"

namespace zandrel {

// How a PNG is compressed. The defaults are the measured fastest for screen contents; the other
// choices stay selectable so that the benchmarks can keep measuring them.
struct PngSettings {
  // byContent picks per band: rows that are mostly runs of one colour (windows, text) go unfiltered
  // with zlib's default strategy, which finds repeated glyphs and rows; anything busier (photographs,
  // gradients) goes through the sub filter with run-length matching only, which is far faster there.
  enum class Filter { none, sub, up, byContent };
  Filter filter = Filter::byContent;
  // zlib's strategy for the fixed filters: Z_DEFAULT_STRATEGY (0) or Z_RLE (3).
  int strategy = 3;
  int level = 1;
  // Horizontal bands compressed at the same time; 0 means one per processor, up to four.
  int bands = 0;
};

// The picture as an 8-bit RGB PNG (the unused fourth byte dropped). Nothing when encoding fails.
std::optional<std::vector<uint8_t>> png(const PixelBuffer& image, const PngSettings& settings = {});

}  // namespace zandrel
