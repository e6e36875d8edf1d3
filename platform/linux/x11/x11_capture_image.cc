#include "platform/linux/x11/x11_capture_image.h"

#include "platform/linux/x11/x11_connection.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/linux/x11/x11_extensions.h"
#include "platform/linux/x11/x11_reply.h"

namespace zandrel::linux::x11 {

PixelRect intersection(PixelRect a, PixelRect b) {
  int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int32_t x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect pixelsOf(double x, double y, double width, double height) {
  double x0 = std::round(x), y0 = std::round(y), x1 = std::round(x + width), y1 = std::round(y + height);
  // Beyond these a picture could not be held anyway; they keep the arithmetic in 32 bits.
  constexpr double kLimit = 1 << 24;
  for (double v : {x0, y0, x1, y1}) {
    if (!(std::fabs(v) <= kLimit)) return {};
  }
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

bool usableDepth(xcb_connection_t* c, uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32 && (depth == 24 || depth == 32);
  }
  return false;
}

std::optional<PixelBuffer> getImage(xcb_connection_t* c, xcb_drawable_t drawable, PixelRect area) {
  if (area.empty() || area.width > 0xffff || area.height > 0xffff) return std::nullopt;
  auto got = xreply(awaitReply<xcb_get_image_reply_t>(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                    static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height), ~0u),
      nullptr));
  if (!got || !usableDepth(c, got->depth)) return std::nullopt;
  size_t stride = static_cast<size_t>(area.width) * PixelBuffer::kBytesPerPixel;
  if (static_cast<size_t>(xcb_get_image_data_length(got.get())) < stride * static_cast<size_t>(area.height)) {
    return std::nullopt;
  }
  uint8_t* pixels = xcb_get_image_data(got.get());
  std::shared_ptr<xcb_get_image_reply_t> owner(got.release(), &std::free);
  return PixelBuffer(area.width, area.height, stride, std::shared_ptr<uint8_t>(owner, pixels));
}

void paste(PixelBuffer& canvas, const PixelBuffer& part, int32_t x, int32_t y) {
  int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  int32_t x1 = std::min(x + part.width(), canvas.width()), y1 = std::min(y + part.height(), canvas.height());
  if (x1 <= x0) return;
  size_t bytes = static_cast<size_t>(x1 - x0) * PixelBuffer::kBytesPerPixel;
  for (int32_t row = y0; row < y1; ++row) {
    std::memcpy(canvas.row(row) + static_cast<size_t>(x0) * PixelBuffer::kBytesPerPixel,
                part.row(row - y) + static_cast<size_t>(x0 - x) * PixelBuffer::kBytesPerPixel, bytes);
  }
}

std::optional<PixelBuffer> SharedImage::get(xcb_connection_t* c, uint64_t generation, xcb_drawable_t drawable,
                                            PixelRect area) {
  if (area.empty() || area.width > 0xffff || area.height > 0xffff) return std::nullopt;
  size_t stride = static_cast<size_t>(area.width) * PixelBuffer::kBytesPerPixel;
  size_t bytes = stride * static_cast<size_t>(area.height);
  // A segment left from a connection that has since been made again is refused by the server;
  // one fresh attachment is tried before giving up on shared memory.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!ready(c, generation, bytes)) return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    auto got = xreply(awaitReply<xcb_shm_get_image_reply_t>(
        c,
        xShm().getImage(c, drawable, static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                          static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &error));
    uint8_t code = error ? error->error_code : 0;
    std::free(error);
    if (got && usableDepth(c, got->depth) && got->size >= bytes) {
      return PixelBuffer(area.width, area.height, stride, memory_);
    }
    // An unexpected format, or a drawable that is gone or too small: GetImage would fail the same
    // way, and shared memory is not to blame.
    if (got || code == XCB_MATCH || code == XCB_DRAWABLE || code == XCB_WINDOW || code == XCB_PIXMAP) {
      return std::nullopt;
    }
    drop(c);
  }
  unusable_ = true;
  return std::nullopt;
}

// A segment of at least bytes, attached to c and used by no picture any more.
bool SharedImage::ready(xcb_connection_t* c, uint64_t generation, size_t bytes) {
  if (generation_ != generation) {
    // Another connection: the old one is gone, and with it the server's side of the segment.
    memory_.reset();
    generation_ = generation;
    unusable_ = false;
    size_ = 0;
  }
  if (unusable_) return false;
  if (memory_ && memory_.use_count() == 1 && size_ >= bytes) return true;
  size_t wanted = std::max(bytes, size_);
  drop(c);
  if (attach(c, wanted)) return true;
  unusable_ = true;
  return false;
}

bool SharedImage::attach(xcb_connection_t* c, size_t bytes) {
  auto version = xreply(awaitReply<xcb_shm_query_version_reply_t>(c, xShm().queryVersion(c), nullptr));
  if (!version) return false;
  int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  xcb_shm_seg_t segment = xcb_generate_id(c);
  xcb_generic_error_t* error = checkRequest(c, xShm().attachChecked(c, segment, static_cast<uint32_t>(id), 0));
  // Marked for removal now, the segment goes away by itself once both sides have let go of it.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    shmdt(address);
    return false;
  }
  segment_ = segment;
  size_ = bytes;
  memory_ = std::shared_ptr<uint8_t>(static_cast<uint8_t*>(address), [](uint8_t* p) { shmdt(p); });
  return true;
}

void SharedImage::drop(xcb_connection_t* c) {
  if (memory_) xShm().detach(c, segment_);
  memory_.reset();
}

}  // namespace zandrel::linux::x11
