#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/capture.h"

namespace zandrel {

// The picture as a baseline JPEG; quality from 0 to 1 maps onto the encoder's 1 to 100. Nothing
// when encoding fails; throws std::runtime_error when the JPEG library cannot be loaded.
std::optional<std::vector<uint8_t>> jpeg(const PixelBuffer& image, double quality);

}  // namespace zandrel
