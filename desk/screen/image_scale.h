#pragma once

#include <optional>

#include "platform/capture.h"
#include "platform/geometry.h"

namespace zandrel {

// The picture resampled to size (pixels, each side rounded, below 2 becoming 1), averaging the
// pixels each output pixel covers when it shrinks. Nothing when the result cannot be made.
std::optional<PixelBuffer> scaled(const PixelBuffer& image, Size size);

}  // namespace zandrel
