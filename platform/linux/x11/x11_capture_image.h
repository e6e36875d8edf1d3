#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/capture.h"

namespace zandrel::linux::x11 {

// A rectangle of whole X pixels.
struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

PixelRect intersection(PixelRect a, PixelRect b);

// The pixels a rectangle covers once its edges are rounded to the nearest pixel; empty when the
// rectangle is not finite or lies beyond the 16-bit coordinates of X.
PixelRect pixelsOf(double x, double y, double width, double height);

// Whether pictures of a drawable of this depth come as four bytes per pixel in the order blue,
// green, red, unused: the layout PixelBuffer holds, so they are used as they arrive.
bool usableDepth(xcb_connection_t* c, uint8_t depth);

// The pixels of area (inside drawable) through a plain GetImage; the reply's memory becomes the
// picture's. Nothing on any X error or an unexpected pixel format.
std::optional<PixelBuffer> getImage(xcb_connection_t* c, xcb_drawable_t drawable, PixelRect area);

// Copies part into canvas with part's top-left corner at (x, y) of canvas; what falls outside the
// canvas is dropped.
void paste(PixelBuffer& canvas, const PixelBuffer& part, int32_t x, int32_t y);

// Captures through a shared memory segment (MIT-SHM): the server writes the pixels straight into
// our memory. The segment is kept for the next capture while no picture still uses it, because
// fresh memory costs far more to touch than the copy itself.
class SharedImage {
public:
  SharedImage() = default;
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // Nothing when shared memory cannot be used with this connection (another host, another IPC
  // namespace, no MIT-SHM) or the request failed; callers then use getImage.
  // `generation` tells connections apart (X11Connection::generation()).
  std::optional<PixelBuffer> get(xcb_connection_t* c, uint64_t generation, xcb_drawable_t drawable, PixelRect area);

private:
  bool ready(xcb_connection_t* c, uint64_t generation, size_t bytes);
  bool attach(xcb_connection_t* c, size_t bytes);
  void drop(xcb_connection_t* c);

  // The connection the segment is attached to, by generation: a new connection can reuse the old
  // one's address.
  uint64_t generation_ = 0;
  bool unusable_ = false;
  xcb_shm_seg_t segment_ = 0;
  size_t size_ = 0;
  std::shared_ptr<uint8_t> memory_;
};

}  // namespace zandrel::linux::x11
