#include "platform/linux/wayland/screencopy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace zandrel::linux::wayland {

struct Screencopy::Memory {
  int fd = -1;
  size_t size = 0;
  uint8_t* bytes = nullptr;
  ~Memory() {
    if (bytes) munmap(bytes, size);
    if (fd >= 0) close(fd);
  }
};

namespace {

// What the compositor says about one frame.
struct Frame {
  uint32_t format = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  bool offered = false;      // a shared-memory buffer was described
  bool described = false;    // every buffer type was described (buffer_done, or the buffer alone before v3)
  bool upsideDown = false;
  bool ready = false;
  bool failed = false;
};

Frame& frame(void* data) { return *static_cast<Frame*>(data); }

void onBuffer(void* data, zwlr_screencopy_frame_v1* proxy, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
  Frame& f = frame(data);
  f.format = format;
  f.width = width;
  f.height = height;
  f.stride = stride;
  f.offered = true;
  if (versionOf(proxy) < 3) f.described = true;
}
void onFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
  frame(data).upsideDown = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}
void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) { frame(data).ready = true; }
void onFailed(void* data, zwlr_screencopy_frame_v1*) { frame(data).failed = true; }
void onDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void onBufferDone(void* data, zwlr_screencopy_frame_v1*) { frame(data).described = true; }
const zwlr_screencopy_frame_v1_listener kFrame{onBuffer, onFlags, onReady, onFailed, onDamage, onDmabuf, onBufferDone};

// 32-bit formats whose bytes in memory are blue, green, red, unused (or red and blue swapped).
bool native(uint32_t format) { return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888; }
bool swapped(uint32_t format) { return format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888; }

void swapRedAndBlue(PixelBuffer& picture) {
  for (int32_t y = 0; y < picture.height(); ++y) {
    uint8_t* p = picture.row(y);
    for (int32_t x = 0; x < picture.width(); ++x, p += 4) std::swap(p[0], p[2]);
  }
}

void turnUpright(PixelBuffer& picture) {
  size_t bytes = static_cast<size_t>(picture.width()) * PixelBuffer::kBytesPerPixel;
  std::unique_ptr<uint8_t[]> spare(new uint8_t[bytes]);
  for (int32_t top = 0, bottom = picture.height() - 1; top < bottom; ++top, --bottom) {
    std::memcpy(spare.get(), picture.row(top), bytes);
    std::memcpy(picture.row(top), picture.row(bottom), bytes);
    std::memcpy(picture.row(bottom), spare.get(), bytes);
  }
}

}  // namespace

Screencopy::~Screencopy() = default;

std::shared_ptr<Screencopy::Memory> Screencopy::memoryFor(size_t bytes) {
  if (memory_ && memory_.use_count() == 1 && memory_->size >= bytes) return memory_;
  auto memory = std::make_shared<Memory>();
  memory->fd = memfd_create("zandrel-screencopy", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (memory->fd < 0 || ftruncate(memory->fd, static_cast<off_t>(bytes)) != 0) return nullptr;
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory->fd, 0);
  if (mapped == MAP_FAILED) return nullptr;
  memory->bytes = static_cast<uint8_t*>(mapped);
  memory->size = bytes;
  memory_ = memory;
  return memory;
}

std::optional<PixelBuffer> Screencopy::copy(Connection& wayland, wl_output* output, OutputBox box) {
  zwlr_screencopy_manager_v1* manager = wayland.globals().screencopy;
  wl_shm* shm = wayland.globals().shm;
  if (!manager || !shm || box.width <= 0 || box.height <= 0) return std::nullopt;
  Frame f;
  auto* proxy = reinterpret_cast<zwlr_screencopy_frame_v1*>(
      send(manager, ZWLR_SCREENCOPY_MANAGER_V1_CAPTURE_OUTPUT_REGION, &zwlr_screencopy_frame_v1_interface,
           versionOf(manager), 0, nullptr, 0, output, box.x, box.y, box.width, box.height));
  listen(proxy, &kFrame, &f);
  uint64_t generation = wayland.generation();
  auto finish = [&] {
    if (wayland.generation() == generation && wayland.get()) {
      send(proxy, ZWLR_SCREENCOPY_FRAME_V1_DESTROY, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
    }
  };
  if (!wayland.waitFor([&] { return f.described || f.failed; }) ) return std::nullopt;
  size_t bytes = static_cast<size_t>(f.stride) * f.height;
  bool usable = f.offered && !f.failed && (native(f.format) || swapped(f.format)) && f.width > 0 && f.height > 0 &&
                f.stride >= f.width * 4;
  std::shared_ptr<Memory> memory = usable ? memoryFor(bytes) : nullptr;
  if (!memory) {
    finish();
    return std::nullopt;
  }
  auto* pool = reinterpret_cast<wl_shm_pool*>(send(shm, WL_SHM_CREATE_POOL, &wl_shm_pool_interface, versionOf(shm), 0,
                                                   nullptr, memory->fd, static_cast<int32_t>(memory->size)));
  auto* buffer = reinterpret_cast<wl_buffer*>(send(pool, WL_SHM_POOL_CREATE_BUFFER, &wl_buffer_interface,
                                                   versionOf(pool), 0, nullptr, 0, static_cast<int32_t>(f.width),
                                                   static_cast<int32_t>(f.height), static_cast<int32_t>(f.stride),
                                                   f.format));
  send(pool, WL_SHM_POOL_DESTROY, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
  send(proxy, ZWLR_SCREENCOPY_FRAME_V1_COPY, nullptr, 0, 0, buffer);
  bool done = wayland.waitFor([&] { return f.ready || f.failed; });
  if (!done) return std::nullopt;  // the connection went with the frame and the buffer
  send(buffer, WL_BUFFER_DESTROY, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
  finish();
  if (!f.ready) return std::nullopt;
  PixelBuffer picture(static_cast<int32_t>(f.width), static_cast<int32_t>(f.height), f.stride,
                      std::shared_ptr<uint8_t>(memory, memory->bytes));
  if (swapped(f.format)) swapRedAndBlue(picture);
  if (f.upsideDown) turnUpright(picture);
  return picture;
}

}  // namespace zandrel::linux::wayland
