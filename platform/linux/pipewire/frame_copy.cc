#include "platform/linux/pipewire/frame_copy.h"

#include <spa/param/video/raw.h>

#include <algorithm>
#include <cstring>

namespace zandrel::linux::pipewire {

PixelOrder orderOf(uint32_t videoFormat) {
  switch (videoFormat) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
      return PixelOrder::kBGRx;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
      return PixelOrder::kRGBx;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB:
      return PixelOrder::kxRGB;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR:
      return PixelOrder::kxBGR;
    case SPA_VIDEO_FORMAT_RGB:
      return PixelOrder::kRGB;
    case SPA_VIDEO_FORMAT_BGR:
      return PixelOrder::kBGR;
    default:
      return PixelOrder::kUnsupported;
  }
}

size_t bytesPerPixel(PixelOrder order) {
  switch (order) {
    case PixelOrder::kRGB:
    case PixelOrder::kBGR:
      return 3;
    case PixelOrder::kUnsupported:
      return 0;
    default:
      return 4;
  }
}

Region cropWithin(std::optional<Region> crop, int32_t width, int32_t height) {
  Region whole{0, 0, width, height};
  if (!crop || crop->width <= 0 || crop->height <= 0) return whole;
  // In 64 bits: a producer's region may sit near the ends of the 32-bit range.
  int64_t left = std::max<int64_t>(crop->x, 0);
  int64_t top = std::max<int64_t>(crop->y, 0);
  int64_t right = std::min<int64_t>(int64_t{crop->x} + crop->width, width);
  int64_t bottom = std::min<int64_t>(int64_t{crop->y} + crop->height, height);
  if (right <= left || bottom <= top) return whole;
  return Region{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                static_cast<int32_t>(bottom - top)};
}

size_t usableStride(const Plane& plane, PixelOrder order, int32_t width, int32_t height) {
  size_t pixel = bytesPerPixel(order);
  if (!plane.bytes || pixel == 0 || width <= 0 || height <= 0 || plane.stride < 0) return 0;
  size_t row = pixel * static_cast<size_t>(width);
  size_t stride = plane.stride == 0 ? row : static_cast<size_t>(plane.stride);
  if (stride < row) return 0;
  // The last row needs only its pixels, not the padding after them.
  size_t needed = stride * static_cast<size_t>(height - 1) + row;
  if (plane.offset > plane.size || needed > plane.size - plane.offset) return 0;
  if (plane.chunkSize != 0 && needed > plane.chunkSize) return 0;
  return stride;
}

namespace {

// Copies one row of pixels into blue, green, red, unused: kBlue, kGreen and kRed are
// the colours' places in a source pixel.
template <size_t kPixel, size_t kBlue, size_t kGreen, size_t kRed>
void reorderRow(const uint8_t* from, uint8_t* to, int32_t width) {
  for (int32_t x = 0; x < width; ++x, from += kPixel, to += 4) {
    to[0] = from[kBlue];
    to[1] = from[kGreen];
    to[2] = from[kRed];
    to[3] = 0xff;
  }
}

}  // namespace

PixelBuffer copyRegion(const Plane& plane, PixelOrder order, int32_t width, int32_t height, Region region) {
  size_t stride = usableStride(plane, order, width, height);
  size_t pixel = bytesPerPixel(order);
  PixelBuffer picture(region.width, region.height);
  const uint8_t* top = plane.bytes + plane.offset + stride * static_cast<size_t>(region.y) +
                       pixel * static_cast<size_t>(region.x);
  for (int32_t y = 0; y < region.height; ++y) {
    const uint8_t* from = top + stride * static_cast<size_t>(y);
    uint8_t* to = picture.row(y);
    switch (order) {
      case PixelOrder::kBGRx:
        std::memcpy(to, from, static_cast<size_t>(region.width) * 4);
        break;
      case PixelOrder::kRGBx:
        reorderRow<4, 2, 1, 0>(from, to, region.width);
        break;
      case PixelOrder::kxRGB:
        reorderRow<4, 3, 2, 1>(from, to, region.width);
        break;
      case PixelOrder::kxBGR:
        reorderRow<4, 1, 2, 3>(from, to, region.width);
        break;
      case PixelOrder::kRGB:
        reorderRow<3, 2, 1, 0>(from, to, region.width);
        break;
      case PixelOrder::kBGR:
        reorderRow<3, 0, 1, 2>(from, to, region.width);
        break;
      case PixelOrder::kUnsupported:
        break;
    }
  }
  return picture;
}

}  // namespace zandrel::linux::pipewire
