#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/capture.h"

namespace zandrel {

// How a PNG is compressed. The defaults are the measured fastest for screen contents; the other
// choices stay selectable so that the benchmarks can keep measuring them.
struct PngSettings {
  // byContent picks per row: rows that are nearly all runs of one colour (windows, text) go
  // unfiltered, where the compressor finds the runs and repeated rows by itself; anything busier
  // (photographs, gradients) goes through the sub filter, which turns smooth colour into small,
  // well-coded numbers.
  enum class Filter { none, sub, up, byContent };
  Filter filter = Filter::byContent;
  // The compressor's level, 0 to 3: 0 codes with fixed tables, 1 and up with tables made for each block.
  int level = 1;
  // Rows per band, the unit that threads take; 0 picks a height that gives a few bands per thread.
  int32_t bandRows = 0;
  // Threads that png() compresses with; 0 means one per processor, up to four.
  int threads = 0;
};

// One PNG made in horizontal bands that any number of threads compress at the same time: each
// calls work(), and once every call has returned, finish() joins the bands into the file. The
// picture's pixels must stay unchanged until then.
class PngEncoder {
public:
  // Loads the libraries that filter and compress, so that work(), which may run on other threads
  // and never throws, finds them there; throws std::runtime_error when one cannot be loaded.
  explicit PngEncoder(const PixelBuffer& image, const PngSettings& settings = {});
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // Compresses bands not yet taken until none is left. Never throws; a failure shows in finish().
  void work() noexcept;
  // The file, an 8-bit RGB PNG (the unused fourth byte dropped). Nothing when encoding failed or a
  // band was never compressed.
  std::optional<std::vector<uint8_t>> finish();

  struct Band;

private:
  PixelBuffer image_;
  PngSettings settings_;
  std::unique_ptr<Band[]> bands_;
  size_t bandCount_ = 0;
  std::atomic<size_t> next_{0};
};

// The picture as a PNG, compressed on settings.threads threads. Nothing when encoding fails; throws
// std::runtime_error when a library it needs cannot be loaded.
std::optional<std::vector<uint8_t>> png(const PixelBuffer& image, const PngSettings& settings = {});

}  // namespace zandrel
