#include "desk/screen/image_scale.h"

#include <libyuv/scale_argb.h>

#include <cmath>
#include <limits>
#include <new>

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

std::optional<PixelBuffer> scaled(const PixelBuffer& image, Size size) {
  int32_t width = side(size.width);
  int32_t height = side(size.height);
  if (image.empty() || width == 0 || height == 0) return std::nullopt;
  if (width == image.width() && height == image.height()) return image;
  try {
    PixelBuffer out(width, height);
    // The box filter averages every source pixel an output pixel covers: thin lines and small
    // text fade into grey instead of vanishing between samples.
    int failed = libyuv::ARGBScale(image.data(), static_cast<int>(image.stride()), image.width(), image.height(),
                                   out.data(), static_cast<int>(out.stride()), width, height, libyuv::kFilterBox);
    if (failed) return std::nullopt;
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace zandrel
