#pragma once

#include <atomic>
#include <optional>

#include "platform/capture.h"
#include "platform/geometry.h"

namespace zandrel {

// The picture resampled to size (pixels, each side rounded, below 2 becoming 1), averaging the
// pixels each output pixel covers when it shrinks. Nothing when the result cannot be made; throws
// std::runtime_error when the library that resamples cannot be loaded.
std::optional<PixelBuffer> scaled(const PixelBuffer& image, Size size);

// The same resampling made in horizontal strips that two threads may make at the same time:
// another thread calls work(), the one that wants the result calls finish(), which makes what is
// left and waits for the rest. The picture's pixels must stay unchanged until then.
class Scaling {
public:
  // Loads the library that resamples, so that work(), which may run on another thread and never
  // throws, finds it there; throws std::runtime_error when it cannot be loaded.
  Scaling(const PixelBuffer& image, Size size);
  Scaling(const Scaling&) = delete;
  Scaling& operator=(const Scaling&) = delete;

  // Makes the strips not yet taken. Never throws.
  void work() noexcept;
  // The result, once every strip is made. Nothing when it cannot be made.
  std::optional<PixelBuffer> finish();

private:
  // Strips short enough that a thread that cannot take its turn for a while (a busy machine)
  // holds up the other for one strip at most; the second thread then simply takes the others.
  static constexpr int kParts = 8;
  static constexpr int32_t kMinRowsPerPart = 16;

  PixelBuffer image_;
  std::optional<PixelBuffer> out_;
  int parts_ = 0;
  bool failed_ = false;
  std::atomic<int> next_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> partFailed_{false};
};

}  // namespace zandrel
