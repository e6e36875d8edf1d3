#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/capture.h"
#include "platform/linux/wayland/wayland_connection.h"

namespace zandrel::linux::wayland {

// A part of an output in the output's own logical pixels.
struct OutputBox {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// One screen copy: the compositor writes a part of an output into shared memory (a memfd it maps
// too), which becomes the picture, upright and in the byte order PixelBuffer holds. The memory is
// kept for the next copy while no picture still uses it: fresh pages cost more to touch than the
// copy itself.
class Screencopy {
public:
  Screencopy() = default;
  ~Screencopy();
  Screencopy(const Screencopy&) = delete;
  Screencopy& operator=(const Screencopy&) = delete;

  // Nothing when the compositor offers no screen copy, refuses this one, sends a pixel format other
  // than 32-bit RGB, or does not answer in time.
  std::optional<PixelBuffer> copy(Connection& wayland, wl_output* output, OutputBox box);

private:
  struct Memory;
  std::shared_ptr<Memory> memoryFor(size_t bytes);

  std::shared_ptr<Memory> memory_;
};

}  // namespace zandrel::linux::wayland
