#include "desk/screen/image_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "desk/screen/image_libraries.h"

namespace zandrel {

namespace {

// Rounded half away from zero; anything below 2, not-a-number included, becomes 1. Zero when the
// side cannot be a picture's side.
int32_t side(double value) {
  double rounded = std::round(value);
  if (!(rounded >= 2)) return 1;
  return rounded <= 65535 ? static_cast<int32_t>(rounded) : 0;
}

// The scaler steps through the source in 16.16 fixed point held in an int: a source side of 32768
// or more overflows it and the scaler reads outside the picture.
constexpr int32_t kLargestScalerSide = 32767;

// The picture made smaller by a whole factor, each pixel the average of the block it covers (the
// blocks at the right and bottom edges may be narrower): the same averaging the box filter does.
std::optional<PixelBuffer> reducedBy(const PixelBuffer& image, int32_t factor) {
  int32_t width = (image.width() + factor - 1) / factor;
  int32_t height = (image.height() + factor - 1) / factor;
  std::optional<PixelBuffer> out;
  try {
    out.emplace(width, height);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::vector<uint32_t> sums(static_cast<size_t>(width) * PixelBuffer::kBytesPerPixel);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    int32_t top = y * factor;
    int32_t rows = std::min(factor, image.height() - top);
    for (int32_t sourceY = top; sourceY < top + rows; ++sourceY) {
      const uint8_t* row = image.row(sourceY);
      for (int32_t x = 0; x < image.width(); ++x) {
        for (size_t channel = 0; channel < PixelBuffer::kBytesPerPixel; ++channel)
          sums[static_cast<size_t>(x / factor) * PixelBuffer::kBytesPerPixel + channel] +=
              row[static_cast<size_t>(x) * PixelBuffer::kBytesPerPixel + channel];
      }
    }
    uint8_t* row = out->row(y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t count = static_cast<uint32_t>(std::min(factor, image.width() - x * factor) * rows);
      for (size_t channel = 0; channel < PixelBuffer::kBytesPerPixel; ++channel) {
        size_t at = static_cast<size_t>(x) * PixelBuffer::kBytesPerPixel + channel;
        row[at] = static_cast<uint8_t>((sums[at] + count / 2) / count);
      }
    }
  }
  return out;
}

}  // namespace

Scaling::Scaling(const PixelBuffer& image, Size size) : image_(image) {
  int32_t width = side(size.width);
  int32_t height = side(size.height);
  if (image.empty() || width == 0 || height == 0) {
    failed_ = true;
    return;
  }
  if (width == image.width() && height == image.height()) {
    out_ = image;
    return;
  }
  // Loaded here, on the caller's thread: once loaded the table never throws, so work() can use it.
  pixelLibrary();
  int32_t longest = std::max(image.width(), image.height());
  if (longest > kLargestScalerSide) {
    // Only a picture far taller or wider than any screen gets here (a zoom of a long strip).
    std::optional<PixelBuffer> reduced = reducedBy(image, (longest + kLargestScalerSide - 1) / kLargestScalerSide);
    if (!reduced) {
      failed_ = true;
      return;
    }
    image_ = *reduced;
  }
  try {
    // Left uninitialised: the strips write every pixel.
    size_t stride = static_cast<size_t>(width) * PixelBuffer::kBytesPerPixel;
    out_.emplace(width, height, stride,
                 std::shared_ptr<uint8_t>(new uint8_t[stride * static_cast<size_t>(height)],
                                          std::default_delete<uint8_t[]>()));
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return;
  }
  parts_ = std::clamp(height / kMinRowsPerPart, 1, kParts);
}

void Scaling::work() noexcept {
  for (int part = next_++; part < parts_; part = next_++) {
    int32_t height = out_->height();
    int32_t top = height * part / parts_;
    int32_t bottom = height * (part + 1) / parts_;
    // The box filter averages every source pixel an output pixel covers: thin lines and small
    // text fade into grey instead of vanishing between samples. Each strip is the part of the whole
    // result it clips, to the pixel.
    if (pixelLibrary().scaleClip(image_.data(), static_cast<int>(image_.stride()), image_.width(), image_.height(),
                            out_->data(), static_cast<int>(out_->stride()), out_->width(), height, 0, top,
                            out_->width(), bottom - top, libyuv::kFilterBox)) {
      partFailed_ = true;
    }
    ++done_;
    done_.notify_all();
  }
}

std::optional<PixelBuffer> Scaling::finish() {
  if (failed_) return std::nullopt;
  work();
  for (int done = done_.load(); done < parts_; done = done_.load()) done_.wait(done);
  if (partFailed_) return std::nullopt;
  return out_;
}

std::optional<PixelBuffer> scaled(const PixelBuffer& image, Size size) { return Scaling(image, size).finish(); }

}  // namespace zandrel
