#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/geometry.h"

namespace zandrel {

// A picture in memory: four bytes per pixel in the order blue, green, red, unused (the layout of
// X servers and of most frame buffers), rows `stride` bytes apart. Copies share the pixels, so a
// picture can live in memory the backend keeps for the next capture.
class PixelBuffer {
public:
  static constexpr size_t kBytesPerPixel = 4;

  PixelBuffer() = default;
  // A black picture that owns its memory.
  PixelBuffer(int32_t width, int32_t height)
      : width_(width), height_(height), stride_(static_cast<size_t>(width) * kBytesPerPixel),
        memory_(new uint8_t[stride_ * static_cast<size_t>(height)](), std::default_delete<uint8_t[]>()) {}
  // Pixels held by memory, which is released with the last copy of the picture.
  PixelBuffer(int32_t width, int32_t height, size_t stride, std::shared_ptr<uint8_t> memory)
      : width_(width), height_(height), stride_(stride), memory_(std::move(memory)) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  size_t stride() const { return stride_; }
  bool empty() const { return !memory_ || width_ <= 0 || height_ <= 0; }

  uint8_t* data() { return memory_.get(); }
  const uint8_t* data() const { return memory_.get(); }
  uint8_t* row(int32_t y) { return memory_.get() + stride_ * static_cast<size_t>(y); }
  const uint8_t* row(int32_t y) const { return memory_.get() + stride_ * static_cast<size_t>(y); }

  // The colour at (x, y) as 0xRRGGBB.
  uint32_t rgb(int32_t x, int32_t y) const {
    const uint8_t* p = row(y) + static_cast<size_t>(x) * kBytesPerPixel;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }

private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t stride_ = 0;
  std::shared_ptr<uint8_t> memory_;
};

// Pictures of the screen. Abstract so that tests get pictures of known colours and a capture the
// platform refuses.
class ScreenCapture {
public:
  virtual ~ScreenCapture() = default;

  // Everything visible inside region (screen points) at the full pixel density of the screen; the
  // region's edges are rounded to the nearest pixel. Parts of the region that no screen shows are
  // black. Nothing when the screen cannot be read (no display server, capture not permitted).
  virtual std::optional<PixelBuffer> region(Rect region) = 0;

  // The picture of one window alone, without the windows in front of it, cropped to frame (the
  // window's frame rectangle in screen points, as the window list reports it). Nothing when the
  // window has gone or the screen cannot be read.
  virtual std::optional<PixelBuffer> window(uint32_t window, Rect frame) = 0;
};

}  // namespace zandrel
