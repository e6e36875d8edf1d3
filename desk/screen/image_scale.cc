#include "desk/screen/image_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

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
  library_ = &pixelLibrary();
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
    if (library_->scaleClip(image_.data(), static_cast<int>(image_.stride()), image_.width(), image_.height(),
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
