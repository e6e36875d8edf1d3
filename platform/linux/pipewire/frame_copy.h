#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/capture.h"

namespace zandrel::linux::pipewire {

// The order of a pixel's bytes in memory, as a raw video format of the stream names it
// (SPA_VIDEO_FORMAT_BGRx is blue, green, red, unused, the order PixelBuffer holds).
enum class PixelOrder { kUnsupported, kBGRx, kRGBx, kxRGB, kxBGR, kRGB, kBGR };

// The order of an SPA_VIDEO_FORMAT_* value; kUnsupported for every format this reader does not offer.
PixelOrder orderOf(uint32_t videoFormat);
size_t bytesPerPixel(PixelOrder order);

// A part of a picture in its pixels.
struct Region {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Region&) const = default;
};

// The part of a width × height picture to keep: the stream's crop region (SPA_META_VideoCrop)
// clipped to the picture, or the whole picture when there is none, it is empty or lies outside.
Region cropWithin(std::optional<Region> crop, int32_t width, int32_t height);

// One buffer's pixels as the stream hands them: `size` bytes mapped at `bytes`, of which the chunk
// says where the picture starts, how far apart its rows are and how many bytes are valid.
struct Plane {
  const uint8_t* bytes = nullptr;
  size_t size = 0;          // mapped (spa_data.maxsize)
  uint32_t offset = 0;      // spa_chunk.offset
  int32_t stride = 0;       // spa_chunk.stride; 0 when the producer leaves it to the format
  uint32_t chunkSize = 0;   // spa_chunk.size
};

// The stride of the plane's rows, or 0 when the plane cannot hold a width × height picture in this
// order: rows shorter than a row of pixels, a negative stride, or the last row past the valid bytes.
size_t usableStride(const Plane& plane, PixelOrder order, int32_t width, int32_t height);

// The region of the plane's picture as a new picture in PixelBuffer's order with rows packed. The
// plane must pass usableStride and the region must lie inside the picture (cropWithin).
PixelBuffer copyRegion(const Plane& plane, PixelOrder order, int32_t width, int32_t height, Region region);

}  // namespace zandrel::linux::pipewire
